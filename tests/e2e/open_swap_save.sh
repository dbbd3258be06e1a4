#!/usr/bin/env bash
# Opens a Shift-JIS file through the real open dialog, swaps it with Ctrl+E, saves it over itself
# with Ctrl+S and compares the file's bytes with the expected ones; then quits, which must not
# ask to save again.
# Usage: open_swap_save.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" open_swap_save

# Shift-JIS lines whose breaks alternate between CR LF and a lone LF, each kept:
#   値 = 1;          a double-byte left side
#   abc = 表示;      表 is 0x95 0x5C: its second byte is a backslash
#   　x = ソ         a full-width space (0x81 0x40) is no blank and stays; ソ is 0x83 0x5C
#    = 5;            no left side: left alone
#   no equals here   no "=": left alone
doc="$WORK/docs/source.txt"
printf '\x92\x6c = 1;\r\n''abc = \x95\x5c\x8e\xa6;\n''\x81\x40x = \x83\x5c\r\n'' = 5;\n''no equals here\r\n' >"$doc"
printf '1=\x92\x6c;\r\n''\x95\x5c\x8e\xa6=abc;\n''\x83\x5c=\x81\x40x\r\n'' = 5;\n''no equals here\r\n' \
  >"$WORK/expected.txt"

start_app
wait_main_window
main="$WIN"

keys_to "$main" ctrl+o
wait_window "開く"
enter_path_in_dialog "$WIN" "$doc"
wait_gone "開く"
wait_title "$main" "source.txt - Quillon Zelvar   Ver 1.00"
[ -z "$(windows_titled "$APP_NAME")" ] || fail "the file name's completion list stays after the open dialog closed"

keys_to "$main" ctrl+e
answer_box "置換処理完了" Return

keys_to "$main" ctrl+s
answer_box "上書き確認" y

deadline=$((SECONDS + 10))
until cmp -s "$WORK/expected.txt" "$doc"; do
  if [ $SECONDS -ge $deadline ]; then
    echo "expected:" >&2; od -An -tx1 -c "$WORK/expected.txt" >&2
    echo "saved:" >&2; od -An -tx1 -c "$doc" >&2
    fail "the saved file differs from the expected bytes"
  fi
  sleep 0.05
done
[ "$(find "$WORK/docs" -type f | wc -l)" -eq 1 ] || fail "files left beside the saved one: $(ls -A "$WORK/docs")"

# Saved: quitting asks nothing.
keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
echo "PASS: $TEST_NAME"
