#!/usr/bin/env bash
# Starts the program as the desktop's "Open with" does, with a UTF-8 file's path (relative, with
# a space): the file opens at once, is swapped and saved back in UTF-8. Then starts it with a path
# that does not exist: the error box names it, and the window starts empty. Last, with too little
# memory for a file of many short lines: the error box says so, and the window starts empty.
# Between them, "+3" before a file opens it at its third line.
# Usage: open_from_command_line.sh PROGRAM ARTEFACT_FOLDER (the screenshots opened_from_command_line.png,
# refused_missing.png and refused_too_large.png go there).
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" open_from_command_line

doc="$WORK/docs/utf8 source.txt"
printf 'x = \xe3\x81\x81;\n\xe5\x80\xa4 = 1;\n' >"$doc"       # x = ぁ; 値 = 1;
printf '\xe3\x81\x81=x;\n1=\xe5\x80\xa4;\n' >"$WORK/expected.txt"

start_app "utf8 source.txt"
wait_main_window
main="$WIN"
wait_title "$main" "utf8 source.txt - Quillon Zelvar   Ver 1.00"
screenshot opened_from_command_line.png

keys_to "$main" ctrl+e
answer_box "置換処理完了" Return
keys_to "$main" ctrl+s
answer_box "上書き確認" y
deadline=$((SECONDS + 10))
until cmp -s "$WORK/expected.txt" "$doc"; do
  if [ $SECONDS -ge $deadline ]; then
    echo "saved:" >&2; od -An -tx1 -c "$doc" >&2
    fail "the saved file differs from the expected UTF-8 bytes"
  fi
  sleep 0.05
done
keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"

# "+N" opens at line N, as the desktop's editors do: what is typed then lands at its start.
printf 'a\nb\nc\n' >"$WORK/docs/lines.txt"
start_app +3 lines.txt
wait_main_window
main="$WIN"
wait_title "$main" "lines.txt - Quillon Zelvar   Ver 1.00"
type_to "$main" "X"
wait_title "$main" "*lines.txt - Quillon Zelvar   Ver 1.00"
keys_to "$main" ctrl+s
answer_box "上書き確認" y
wait_title "$main" "lines.txt - Quillon Zelvar   Ver 1.00"
[ "$(cat "$WORK/docs/lines.txt")" = "$(printf 'a\nb\nXc')" ] || fail "typed at +3: $(od -An -c "$WORK/docs/lines.txt")"
keys_to "$main" ctrl+q
wait_exit 10

# refused WHAT: the program started with a file it cannot open shows the error box; once it is
# answered the window starts empty, and quits cleanly.
refused() {
  wait_window "$APP_NAME"
  screenshot "refused_$1.png"
  answer_box "$APP_NAME" Return
  wait_main_window
  main="$WIN"
  [ "$(main_title "$main")" = "新規 - Quillon Zelvar   Ver 1.00" ] || fail "title after a $1 file is \"$(main_title "$main")\""
  keys_to "$main" ctrl+q
  wait_exit 10
  [ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
}

start_app missing.txt
refused missing

# Twenty million empty lines need some 2.8 GB in the editor: under a 1.5 GB limit the program
# used to end in the middle of the fill.
head -c 20000000 /dev/zero | tr '\0' '\n' >"$WORK/docs/short lines.txt"
APP_MEMORY_KB=1500000 start_app "short lines.txt"
refused too_large
echo "PASS: $TEST_NAME"
