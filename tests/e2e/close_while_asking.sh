#!/usr/bin/env bash
# A close request from outside (what the title bar's close box and the task bar send) while the
# unsaved-changes guard asks is ignored, whatever started the guard (Ctrl+Q, a close request,
# Ctrl+N): with "保存確認" open, and with the save dialog that its "Yes" brings up. The text stays;
# closing the box itself counts as Cancel. Run without a window manager, then with openbox (focus
# and the stacking of the boxes then differ).
# Usage: close_while_asking.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" close_while_asking

command -v openbox >/dev/null || fail "openbox is missing (scripts/deps.sh installs it)"

# Starts openbox on the display and waits until it manages windows. The server resets when its
# last client has gone (the program just ended), and refuses clients meanwhile: openbox is
# started again when it could not connect.
start_openbox() {
  local attempt deadline
  for attempt in 1 2 3; do
    (unset SESSION_MANAGER; exec setpriv --pdeathsig KILL openbox --sm-disable) >"$WORK/openbox.log" 2>&1 &
    OPENBOX_PID=$!
    deadline=$((SECONDS + 10))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
      kill -0 "$OPENBOX_PID" 2>/dev/null || break
      [ $SECONDS -lt $deadline ] || fail "openbox did not take the display within 10 s"
      sleep 0.05
    done
    kill -0 "$OPENBOX_PID" 2>/dev/null && return 0
    sleep 0.2
  done
  cat "$WORK/openbox.log" >&2
  fail "openbox did not start"
}

# Two close requests; the program must still run, with one "保存確認" at most.
close_twice_and_check() {
  python3 "$E2E_DIR/close_window.py" "$main" "$main"
  sleep 0.5
  app_running || fail "$1: the program ended on a close request while $2 was open"
  [ "$(windows_titled "保存確認" | wc -l)" -le 1 ] || fail "$1: a second 保存確認 came up"
}

# try_guard HOW WM: types text, starts the guard with HOW and sends close requests while its
# box and then its save dialog are open; the text must be unchanged afterwards.
try_guard() {
  local how="$1" wm="$2"
  start_app
  wait_main_window
  main="$WIN"
  type_to "$main" "a = b"
  if [ "$how" = close ]; then
    close_request "$main"
  else
    keys_to "$main" "$how"
  fi
  wait_window "保存確認"
  close_twice_and_check "$how ($wm)" "保存確認"
  screenshot "close_while_asking-$wm-$how.png"
  # Yes: the document has no name yet, so the save dialog comes.
  answer_box "保存確認" y
  wait_window "名前を付けて保存"
  close_twice_and_check "$how ($wm)" "the save dialog"
  answer_box "名前を付けて保存" Escape

  # The text is still there, unsaved: copy-all reads it.
  keys_to "$main" ctrl+b
  wait_clipboard "a = b"
  if [ "$how" = ctrl+q ]; then
    # Closing the box itself is Cancel.
    close_request "$main"
    wait_window "保存確認"
    close_request "$WIN"
    wait_gone "保存確認"
    app_running || fail "$how ($wm): closing the 保存確認 box ended the program"
  fi
  # "No" ends the program as usual.
  keys_to "$main" ctrl+q
  answer_box "保存確認" n
  wait_exit 10
  [ "$APP_RC" -eq 0 ] || fail "$how ($wm): exit code $APP_RC after quitting"
  # The text was kept as it was typed; let go, its copy is gone.
  [ -z "$(find "$WORK/home/.local/state/zelvar" -type f 2>/dev/null)" ] \
    || fail "$how ($wm): a recovery copy of text the user let go"
}

for how in ctrl+q close ctrl+n; do
  try_guard "$how" none
done
start_openbox
for how in ctrl+q close; do
  try_guard "$how" openbox
done
echo "PASS: $TEST_NAME"
