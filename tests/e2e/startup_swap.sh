#!/usr/bin/env bash
# Starts the program, types two lines, swaps them with Ctrl+E, copies everything with Ctrl+B and
# reads the real clipboard; then quits with Ctrl+Q, declines to save, and checks the exit code.
# Usage: startup_swap.sh PROGRAM ARTEFACT_FOLDER (the screenshot startup.png goes there).
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" startup_swap

start_app
wait_main_window
main="$WIN"
title="$(main_title "$main")"
[ "$title" = "新規 - Quillon Zelvar   Ver 1.00" ] || fail "title after start is \"$title\""

type_to "$main" "abc = def;"
keys_to "$main" Return
type_to "$main" "x = y"
keys_to "$main" ctrl+e
wait_window "置換処理完了"
screenshot startup.png

answer_box "置換処理完了" Return

keys_to "$main" ctrl+b
wait_clipboard "$(printf 'def=abc;\ny=x')"

keys_to "$main" ctrl+q
answer_box "保存確認" n
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
echo "PASS: $TEST_NAME"
