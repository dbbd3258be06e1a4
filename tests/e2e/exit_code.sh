#!/usr/bin/env bash
# Closing the program: at once with exit code 0 when nothing changed; with a modified document
# the window's close request asks "保存確認", where Cancel keeps the program and "Yes" saves
# through the save dialog before quitting (a cancelled dialog keeps the program). "No" is taken
# in startup_swap.sh.
# Usage: exit_code.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" exit_code

new_title="新規 - Quillon Zelvar   Ver 1.00"

# Unmodified: Ctrl+Q quits without a question.
start_app
wait_main_window
keys_to "$WIN" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after Ctrl+Q on an unmodified document"

# Modified: Cancel (Escape) keeps the program; Yes opens the save dialog, where a cancel keeps
# the program too and a name saves and quits.
start_app
wait_main_window
main="$WIN"
type_to "$main" "a = b"
close_request "$main"
answer_box "保存確認" Escape
app_running || fail "the program ended although the close was cancelled"
[ -n "$(windows_titled "*$new_title")" ] || fail "the main window is gone after a cancelled close"
close_request "$main"
answer_box "保存確認" y
answer_box "名前を付けて保存" Escape
app_running || fail "the program ended although the save dialog was cancelled"
close_request "$main"
answer_box "保存確認" y
wait_window "名前を付けて保存"
kept="$WORK/docs/kept.txt"
enter_path_in_dialog "$WIN" "$kept"
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after saving on close"
printf 'a = b' | cmp -s - "$kept" || fail "the file saved on close holds \"$(cat "$kept" 2>/dev/null)\""
echo "PASS: $TEST_NAME"
