#!/usr/bin/env bash
# The daily tools through the real window: find with Ctrl+F, find again with F3 and Shift+F3, go to
# a line with Ctrl+G, and the swap of the selected lines with Ctrl+Shift+E; what is typed at each
# place, and the swap, are checked in the saved bytes.
# Usage: daily_tools.sh PROGRAM ARTEFACT_FOLDER (the screenshot go_to_line.png goes there).
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" daily_tools

doc="$WORK/docs/tools.c"
printf 'ab = 1;\nx = ab;\ny = 2;\nz = ab;\n' >"$doc"
start_app tools.c
wait_main_window
main="$WIN"
wait_title "$main" "tools.c - Quillon Zelvar   Ver 1.00"

# Find "ab" once through the box, then the next two with F3, then back one with Shift+F3.
keys_to "$main" ctrl+f
wait_window "検索"
find_box="$WIN"
type_to "$find_box" "ab"
keys_to "$find_box" Return Escape
wait_gone "検索"
keys_to "$main" F3 F3 shift+F3 Right
type_to "$main" "!"

# Line 3 through Ctrl+G, then the swap of lines 3 and 4, selected from line 3's start.
keys_to "$main" ctrl+g
wait_window "行へ移動"
screenshot go_to_line.png
keys_to "$WIN" ctrl+a
type_to "$WIN" "3"
keys_to "$WIN" Return
wait_gone "行へ移動"
keys_to "$main" shift+Down shift+End ctrl+shift+e
answer_box "置換処理完了" Return

keys_to "$main" ctrl+s
answer_box "上書き確認" y
wait_title "$main" "tools.c - Quillon Zelvar   Ver 1.00"
expected="$(printf 'ab = 1;\nx = ab!;\n2=y;\nab=z;')"
[ "$(cat "$doc")" = "$expected" ] || fail "saved: $(od -An -c "$doc")"
keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
echo "PASS: $TEST_NAME"
