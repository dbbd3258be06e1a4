#!/usr/bin/env bash
# Builds the project and runs every test: unit, window, end-to-end and package tests on build/,
# then the unit and window tests again on build-asan/, built with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The tests run side by side, four per processor (tests/CMakeLists.txt says why): each end-to-end
# test has a display of its own.
jobs="$((4 * $(nproc)))"
ctest --test-dir build --output-on-failure --parallel "$jobs"

# -O1 with line tables only: the sanitizers' usual level, about half the build time of -O2 -g,
# and their reports still name file and line.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DZELVAR_SANITIZE=ON >/dev/null
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
