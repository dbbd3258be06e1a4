# Shared steps of the end-to-end tests: a private X server, the program started in a clean home,
# waiting for windows by title, keys sent with xdotool, and cleanup on exit.
# A test script sources this file and calls e2e_begin with the program's path, the folder for
# screenshots and its own name.

set -euo pipefail

readonly MAIN_TITLE_PATTERN="Quillon Zelvar   Ver"
readonly APP_NAME="Quillon Zelvar"
E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

ZELVAR=""
ARTEFACTS=""
TEST_NAME=""
WORK=""
XVFB_PID=""
APP_PID=""
APP_RC=""
WIN=""
# For start_app: setpriv's options to run the program as another user, and variables of its own.
APP_AS=()
APP_ENV=()

e2e_cleanup() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  if [ -n "$WORK" ]; then
    rm -rf "$WORK"
  fi
}

fail() {
  echo "FAIL: $TEST_NAME: $*" >&2
  if [ -n "$APP_PID" ] && [ -n "${DISPLAY:-}" ]; then
    local id
    for id in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
      echo "window shown: \"$(xdotool getwindowname "$id" 2>/dev/null)\"" >&2
    done
  fi
  if [ -n "${DISPLAY:-}" ] && [ -n "$ARTEFACTS" ]; then
    import -window root "$ARTEFACTS/$TEST_NAME-failure.png" 2>/dev/null \
      && echo "screen at the failure: $ARTEFACTS/$TEST_NAME-failure.png" >&2
  fi
  if [ -s "$WORK/app.log" ]; then
    echo "program output:" >&2
    cat "$WORK/app.log" >&2
  fi
  exit 1
}

# e2e_begin PROGRAM ARTEFACT_FOLDER TEST_NAME
e2e_begin() {
  [ $# -eq 3 ] || { echo "usage: $0 PROGRAM ARTEFACT_FOLDER" >&2; exit 2; }
  # Only the private server started below is ever talked to, never the caller's display.
  unset DISPLAY XAUTHORITY
  ZELVAR="$1"
  ARTEFACTS="$2"
  TEST_NAME="$3"
  [ -x "$ZELVAR" ] || { echo "FAIL: $TEST_NAME: no program at $ZELVAR" >&2; exit 1; }
  local tool
  for tool in Xvfb xdpyinfo xdotool xclip import python3 setpriv; do
    command -v "$tool" >/dev/null \
      || { echo "FAIL: $TEST_NAME: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
  done
  mkdir -p "$ARTEFACTS"
  rm -f "$ARTEFACTS/$TEST_NAME-failure.png"
  WORK="$(mktemp -d)"
  trap e2e_cleanup EXIT
  trap 'exit 143' TERM INT HUP
  mkdir -p "$WORK/home" "$WORK/run" "$WORK/docs"
  chmod 700 "$WORK/run"
  start_xvfb
}

# Starts Xvfb on a display number it picks itself and waits until it answers a client. The server
# and the program die with this script even when it is killed outright (a ctest timeout).
# -noreset: by default the server resets each time its last client disconnects, and the reset
# closes every connection that is still being set up. The xdotool calls here connect and leave
# many times a second, so a program starting meanwhile lost its connection now and then ("could
# not connect to display"), more often on a slow machine, where each reset takes longer.
start_xvfb() {
  : >"$WORK/display"
  setpriv --pdeathsig KILL Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp \
    3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local number="" deadline=$((SECONDS + 20))
  until number="$(head -n 1 "$WORK/display")"; [ -n "$number" ]; do
    kill -0 "$XVFB_PID" 2>/dev/null && [ $SECONDS -lt $deadline ] \
      || { cat "$WORK/xvfb.log" >&2; fail "Xvfb did not start"; }
    sleep 0.05
  done
  export DISPLAY=":$number"
  until xdpyinfo >/dev/null 2>&1; do
    kill -0 "$XVFB_PID" 2>/dev/null && [ $SECONDS -lt $deadline ] \
      || { cat "$WORK/xvfb.log" >&2; fail "Xvfb on $DISPLAY does not answer"; }
    sleep 0.05
  done
}

# Starts the program in the documents folder with a fresh home (APP_HOME when set), on the X server
# (never offscreen); as another user with APP_AS, and with the variables in APP_ENV.
start_app() {
  (
    cd "$WORK/docs"
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME DBUS_SESSION_BUS_ADDRESS
    export HOME="${APP_HOME:-$WORK/home}" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
    [ ${#APP_ENV[@]} -eq 0 ] || export "${APP_ENV[@]}"
    # APP_MEMORY_KB: a limit on the program's address space, as a tight machine has.
    [ -z "${APP_MEMORY_KB:-}" ] || ulimit -v "$APP_MEMORY_KB"
    exec setpriv --pdeathsig KILL "${APP_AS[@]}" "$ZELVAR" "$@"
  ) >>"$WORK/app.log" 2>&1 &
  APP_PID=$!
  APP_RC=""
}

# Whether the program runs: an ended one stays a zombie until waited for, so its state counts.
app_running() {
  local stat
  stat="$(cat "/proc/$APP_PID/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  [ "${stat%% *}" != Z ]
}

# wait_exit SECONDS: waits for the program to end and puts its exit code in APP_RC.
wait_exit() {
  local deadline=$((SECONDS + $1))
  while app_running; do
    [ $SECONDS -lt $deadline ] || fail "the program is still running after $1 s"
    sleep 0.05
  done
  APP_RC=0
  wait "$APP_PID" || APP_RC=$?
  APP_PID=""
}

# Ids of the program's visible windows whose title is exactly TITLE, one a line. Titles are
# compared as getwindowname reads them: the completion list has only _NET_WM_NAME, which
# `xdotool search --name` does not see.
windows_titled() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id"
  done
  return 0
}

# wait_window TITLE [SECONDS]: waits for a visible window titled exactly TITLE; its id goes to WIN.
wait_window() {
  local deadline=$((SECONDS + ${2:-10}))
  while :; do
    WIN="$(windows_titled "$1" | head -n 1)"
    [ -n "$WIN" ] && return 0
    app_running || fail "the program ended while waiting for the window \"$1\""
    [ $SECONDS -lt $deadline ] || fail "no window \"$1\" after ${2:-10} s"
    sleep 0.05
  done
}

# wait_main_window: waits for the main window, whatever document it shows; its id goes to WIN.
wait_main_window() {
  local deadline=$((SECONDS + 10))
  while :; do
    WIN="$(xdotool search --all --onlyvisible --pid "$APP_PID" --name "$MAIN_TITLE_PATTERN" 2>/dev/null \
      | head -n 1 || true)"
    [ -n "$WIN" ] && return 0
    app_running || fail "the program ended before its window appeared"
    [ $SECONDS -lt $deadline ] || fail "the main window did not appear within 10 s"
    sleep 0.05
  done
}

# wait_gone TITLE [SECONDS]: waits until no visible window is titled exactly TITLE.
wait_gone() {
  local deadline=$((SECONDS + ${2:-10}))
  while [ -n "$(windows_titled "$1")" ]; do
    [ $SECONDS -lt $deadline ] || fail "the window \"$1\" is still shown after ${2:-10} s"
    sleep 0.05
  done
}

# keys_to WINDOW KEY...: gives WINDOW the keyboard (no window manager does) and presses the keys.
keys_to() {
  local window="$1"
  shift
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers "$@"
}

# type_to WINDOW TEXT: gives WINDOW the keyboard and types TEXT.
type_to() {
  xdotool windowfocus --sync "$1"
  xdotool type --delay 10 "$2"
}

# Answers the box titled CAPTION with KEY and waits for it to close.
answer_box() {
  wait_window "$1"
  keys_to "$WIN" "$2"
  wait_gone "$1"
}

# main_title WINDOW: the window's title as the user sees it.
main_title() {
  xdotool getwindowname "$1"
}

# wait_title WINDOW TITLE: waits for the window's title to become TITLE.
wait_title() {
  local deadline=$((SECONDS + 10))
  until [ "$(main_title "$1")" = "$2" ]; do
    [ $SECONDS -lt $deadline ] || fail "window title is \"$(main_title "$1")\", expected \"$2\""
    sleep 0.05
  done
}

# clipboard_text: what the CLIPBOARD selection holds as text, empty when nothing.
clipboard_text() {
  timeout 5 xclip -o -selection clipboard 2>/dev/null || true
}

# wait_clipboard TEXT: waits for the clipboard to hold exactly TEXT.
wait_clipboard() {
  local deadline=$((SECONDS + 10))
  until [ "$(clipboard_text)" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "clipboard holds \"$(clipboard_text)\", expected \"$1\""
    sleep 0.05
  done
}

# enter_path_in_dialog DIALOG PATH: types PATH into the file dialog's name field and presses
# Return. For an existing file it waits for the field's completion list (a window titled with the
# program's name) and presses Return while the list shows, as a quick typist does.
enter_path_in_dialog() {
  type_to "$1" "$2"
  if [ -e "$2" ]; then
    wait_window "$APP_NAME" 5
  fi
  keys_to "$1" Return
}

# close_request WINDOW: asks the window to close, as a window manager's close button does.
close_request() {
  python3 "$E2E_DIR/close_window.py" "$1"
}

# screenshot FILE: the whole screen into the artefact folder.
screenshot() {
  import -window root "$ARTEFACTS/$1"
}
