#!/usr/bin/env bash
# Replaces every hit of a regular expression through the real replace box (Ctrl+H), saves, then
# takes the whole replacement back with one Ctrl+Z and saves again: the file is first the
# replaced bytes, then its old bytes, byte for byte.
# Usage: replace_all.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" replace_all

# Shift-JIS lines:
#   値 = 名前;        Japanese words, which \w takes
#   abc = ≒;          NEC row 13's ≒ (87 90), a duplicate code: no hit, kept as those bytes
#   no hit here
doc="$WORK/docs/source.txt"
printf '\x92\x6c = \x96\xbc\x91\x4f;\r\n''abc = def; \x87\x90\r\n''no hit here\r\n' >"$doc"
cp "$doc" "$WORK/original.txt"
printf '\x96\xbc\x91\x4f=\x92\x6c;\r\n''def=abc; \x87\x90\r\n''no hit here\r\n' >"$WORK/expected.txt"

# wait_file EXPECTED: waits until the document's file holds EXPECTED's bytes.
wait_file() {
  local deadline=$((SECONDS + 10))
  until cmp -s "$1" "$doc"; do
    if [ $SECONDS -ge $deadline ]; then
      echo "expected:" >&2; od -An -tx1 -c "$1" >&2
      echo "saved:" >&2; od -An -tx1 -c "$doc" >&2
      fail "the saved file differs from $(basename "$1")"
    fi
    sleep 0.05
  done
}

start_app "$doc"
wait_main_window
main="$WIN"
wait_title "$main" "source.txt - Quillon Zelvar   Ver 1.00"

keys_to "$main" ctrl+h
wait_window "置換"
box="$WIN"
type_to "$box" '(\w+) = (\w+);'
keys_to "$box" Tab
type_to "$box" '\2=\1;'
keys_to "$box" alt+e alt+a
wait_window "置換処理完了"
screenshot replace_all.png
answer_box "置換処理完了" Return
# The box has the keyboard again: Escape closes it.
keys_to "$box" Escape
wait_gone "置換"

keys_to "$main" ctrl+s
answer_box "上書き確認" y
wait_file "$WORK/expected.txt"

keys_to "$main" ctrl+z
keys_to "$main" ctrl+s
answer_box "上書き確認" y
wait_file "$WORK/original.txt"

keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
echo "PASS: $TEST_NAME"
