#!/usr/bin/env bash
# A UTF-16LE file with its mark, named on the command line: its text shown in two lines, a line
# swapped with Ctrl+E and a letter typed and deleted, saved with Ctrl+S. Every byte but the
# swapped line's is as it was, the break bytes 0D and 0A inside characters (」 is 0D 30) among them.
# Usage: keep_utf16.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" keep_utf16

doc="$WORK/docs/u16.txt"
utf16() { printf '\xff\xfe'; printf "$1" | iconv -f UTF-8 -t UTF-16LE; }
utf16 '「漢字かなカナ、ｶﾀｶﾅ〜①」\r\n値 = 旧値;\n' >"$doc"
utf16 '「漢字かなカナ、ｶﾀｶﾅ〜①」\r\n旧値=値;\n' >"$WORK/expected.txt"

start_app "u16.txt"
wait_main_window
main="$WIN"
wait_title "$main" "u16.txt - Quillon Zelvar   Ver 1.00"

keys_to "$main" ctrl+Home End x BackSpace ctrl+e
answer_box "置換処理完了" Return
screenshot keep_utf16.png
keys_to "$main" ctrl+s
answer_box "上書き確認" y

deadline=$((SECONDS + 10))
until cmp -s "$WORK/expected.txt" "$doc"; do
  if [ $SECONDS -ge $deadline ]; then
    echo "expected:" >&2; od -An -tx1 "$WORK/expected.txt" >&2
    echo "saved:" >&2; od -An -tx1 "$doc" >&2
    fail "the saved UTF-16 file differs from the expected bytes"
  fi
  sleep 0.05
done

keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
echo "PASS: $TEST_NAME"
