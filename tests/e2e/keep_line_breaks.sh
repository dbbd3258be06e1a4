#!/usr/bin/env bash
# A shell script with LF breaks, named on the command line: a letter typed and deleted, a line
# added with Enter, saved with Ctrl+S. The file keeps its LF breaks and its execute bit, and runs.
# Usage: keep_line_breaks.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" keep_line_breaks

doc="$WORK/docs/s.sh"
printf '#!/bin/sh\necho ok\n' >"$doc"
chmod +x "$doc"
printf '#!/bin/sh\necho ok\necho two\n' >"$WORK/expected.txt"

start_app "s.sh"
wait_main_window
main="$WIN"
wait_title "$main" "s.sh - Quillon Zelvar   Ver 1.00"

# On the second line's end: a letter typed and taken back, then a new line.
keys_to "$main" ctrl+Home Down End x BackSpace Return
type_to "$main" "echo two"
screenshot keep_line_breaks.png
keys_to "$main" ctrl+s
answer_box "上書き確認" y

deadline=$((SECONDS + 10))
until cmp -s "$WORK/expected.txt" "$doc"; do
  if [ $SECONDS -ge $deadline ]; then
    echo "expected:" >&2; od -An -tx1 -c "$WORK/expected.txt" >&2
    echo "saved:" >&2; od -An -tx1 -c "$doc" >&2
    fail "the saved script differs from the expected bytes"
  fi
  sleep 0.05
done
[ -x "$doc" ] || fail "the script lost its execute bit"
[ "$("$doc")" = $'ok\ntwo' ] || fail "the saved script does not run"

keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
echo "PASS: $TEST_NAME"
