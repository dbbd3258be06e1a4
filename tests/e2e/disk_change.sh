#!/usr/bin/env bash
# Another program appends to the open file (echo EXTERNAL >> code.c). Unmodified, the text is read
# again: a line typed and saved keeps the other program's line. Modified, Ctrl+S asks first,
# naming the file; Escape keeps the file as the other program left it, Yes writes the text.
# Usage: disk_change.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" disk_change

doc="$WORK/docs/code.c"
printf 'abc = def;\n' >"$doc"

start_app "code.c"
wait_main_window
main="$WIN"
wait_title "$main" "code.c - Quillon Zelvar   Ver 1.00"

# wait_file TEXT: waits for the file to hold exactly TEXT.
wait_file() {
  local deadline=$((SECONDS + 10))
  until [ "$(cat "$doc")" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "the file holds \"$(cat "$doc")\", expected \"$1\""
    sleep 0.05
  done
}

# Unmodified: the appended line comes in by itself.
echo EXTERNAL >>"$doc"
deadline=$((SECONDS + 10))
until keys_to "$main" ctrl+b; [ "$(clipboard_text)" = $'abc = def;\nEXTERNAL' ]; do
  [ $SECONDS -lt $deadline ] || fail "the text was not read again: copy-all gives \"$(clipboard_text)\""
  sleep 0.2
done
keys_to "$main" ctrl+Home
type_to "$main" "x"
keys_to "$main" ctrl+s
answer_box "上書き確認" y
wait_file $'xabc = def;\nEXTERNAL'

# Modified: nothing is asked until the save, which asks about the other program's change.
type_to "$main" "y"
echo EXTERNAL2 >>"$doc"
sleep 1
[ -z "$(windows_titled "ほかのプログラムによる変更")" ] || fail "a box came up before the save"
screenshot disk_change-notice.png
keys_to "$main" ctrl+s
wait_window "ほかのプログラムによる変更"
screenshot disk_change-question.png
keys_to "$WIN" Escape
wait_gone "ほかのプログラムによる変更"
wait_file $'xabc = def;\nEXTERNAL\nEXTERNAL2'
keys_to "$main" ctrl+s
answer_box "ほかのプログラムによる変更" y
wait_file $'xyabc = def;\nEXTERNAL'

keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
echo "PASS: $TEST_NAME"
