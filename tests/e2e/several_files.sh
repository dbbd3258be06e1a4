#!/usr/bin/env bash
# Started with three names, one of them twice, the program opens each file once, in a window of
# its own with its own caption; each window saves its own file; Exit (Ctrl+Q) asks once for the
# one modified text and then closes every window.
# Usage: several_files.sh PROGRAM ARTEFACT_FOLDER (the screenshot several_files.png goes there).
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" several_files

printf 'a = 1;\n' >"$WORK/docs/a.c"
printf 'b = 2;\n' >"$WORK/docs/b.c"
printf 'c = 3;\n' >"$WORK/docs/c.c"
start_app a.c b.c ./a.c c.c
wait_window "a.c - Quillon Zelvar   Ver 1.00"
wait_window "b.c - Quillon Zelvar   Ver 1.00"
b="$WIN"
wait_window "c.c - Quillon Zelvar   Ver 1.00"
screenshot several_files.png
[ "$(xdotool search --onlyvisible --pid "$APP_PID" --name "$MAIN_TITLE_PATTERN" | wc -l)" -eq 3 ] \
  || fail "windows: $(xdotool search --onlyvisible --pid "$APP_PID" --name "$MAIN_TITLE_PATTERN" | xargs -n1 xdotool getwindowname)"

# The swap and the save in b.c's window touch b.c alone.
keys_to "$b" ctrl+e
answer_box "置換処理完了" Return
keys_to "$b" ctrl+s
answer_box "上書き確認" y
wait_title "$b" "b.c - Quillon Zelvar   Ver 1.00"
[ "$(cat "$WORK/docs/b.c")" = "2=b;" ] || fail "b.c holds \"$(cat "$WORK/docs/b.c")\""
[ "$(cat "$WORK/docs/a.c")" = "a = 1;" ] || fail "a.c holds \"$(cat "$WORK/docs/a.c")\""

# A modified text in b.c's window: Exit asks about it alone, then every window goes.
type_to "$b" "x"
wait_title "$b" "*b.c - Quillon Zelvar   Ver 1.00"
keys_to "$b" ctrl+q
answer_box "保存確認" n
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after Exit"
[ "$(cat "$WORK/docs/b.c")" = "2=b;" ] || fail "b.c was written after No: \"$(cat "$WORK/docs/b.c")\""
echo "PASS: $TEST_NAME"
