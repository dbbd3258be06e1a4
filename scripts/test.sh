#!/usr/bin/env bash
# Builds the project and runs every test: unit, window, end-to-end and package tests on build/,
# then the unit and window tests again on build-asan/, built with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure

# -O1 with line tables only: the sanitizers' usual level, about half the build time of -O2 -g,
# and their reports still name file and line.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DZELVAR_SANITIZE=ON >/dev/null
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure
