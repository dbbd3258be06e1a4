#!/usr/bin/env bash
# Opens a file by typing its full path into the open dialog, then another of the same folder the
# same way, over the first one's name that the dialog offers again. The first file is the first
# listed, and the folder holds a hidden folder that the dialog has listed (the home lies inside).
# Usage: open_typed_path_twice.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" open_typed_path_twice

APP_HOME="$WORK/docs/.profile/user"
mkdir -p "$APP_HOME"
for name in aa-first mm-middle zz-last; do
  echo "$name = 1" >"$WORK/docs/$name.txt"
done

start_app
wait_main_window
main="$WIN"

for name in aa-first zz-last; do
  keys_to "$main" ctrl+o
  wait_window "開く"
  dialog="$WIN"
  enter_path_in_dialog "$dialog" "$WORK/docs/$name.txt"
  wait_gone "開く" 5
  wait_title "$main" "$name.txt - Quillon Zelvar   Ver 1.00"
done
screenshot open_typed_path_twice.png

keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
echo "PASS: $TEST_NAME"
