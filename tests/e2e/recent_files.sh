#!/usr/bin/env bash
# What one run leaves for the next: a file opened and the window's size. The next run comes up at
# that size and opens the file from ファイル ▸ 最近使ったファイル with the keyboard (Alt+F, F, 1).
# Once the file is gone, the same item says so and the file leaves the list, in the settings file
# too.
# Usage: recent_files.sh PROGRAM ARTEFACT_FOLDER (the screenshots recent_menu.png,
# recent_gone_menu.png and recent_gone.png go there).
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" recent_files

settings="$WORK/home/.config/zelvar/zelvar.conf"

# open_recent N: the Nth recent file from the keyboard, each menu waited for as it opens.
open_recent() {
  local shown
  shown="$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)"
  keys_to "$main" alt+f
  wait_windows $((shown + 1))
  keys_to "$main" f
  wait_windows $((shown + 2))
  screenshot "$2"
  keys_to "$main" "$1"
}

# wait_windows N: waits until the program shows at least N windows (a menu is one).
wait_windows() {
  local deadline=$((SECONDS + 10))
  until [ "$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)" -ge "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "no menu came up"
    sleep 0.05
  done
}
printf 'a = b;\r\n' >"$WORK/docs/first.txt"

start_app first.txt
wait_main_window
main="$WIN"
wait_title "$main" "first.txt - Quillon Zelvar   Ver 1.00"
xdotool windowsize --sync "$main" 820 560
keys_to "$main" ctrl+q
wait_exit 10
grep -qF "$WORK/docs/first.txt" "$settings" || fail "the settings file does not name the file: $(cat "$settings")"

start_app
wait_main_window
main="$WIN"
geometry="$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = 820x560 ] || fail "the window came up at $geometry, not at the 820x560 it was left at"
open_recent 1 recent_menu.png
wait_title "$main" "first.txt - Quillon Zelvar   Ver 1.00"

# Gone: said so, and taken off the list.
keys_to "$main" ctrl+n
rm "$WORK/docs/first.txt"
open_recent 1 recent_gone_menu.png
wait_window "最近使ったファイル"
screenshot recent_gone.png
answer_box "最近使ったファイル" Return
[ "$(main_title "$main")" = "新規 - Quillon Zelvar   Ver 1.00" ] || fail "title after the gone file is \"$(main_title "$main")\""
! grep -qF "first.txt" "$settings" || fail "the gone file is still in the settings file: $(cat "$settings")"
keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
echo "PASS: $TEST_NAME"
