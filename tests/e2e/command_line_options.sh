#!/usr/bin/env bash
# The program's own options: --help / -h and --version / -v answer on standard output and end
# with 0 without a window, so they work with no display at all; an option it does not know ends
# it with 2 and the usage on standard error, before any window. After "--" even a name that is
# one of Qt's own options is a file that opens.
# Usage: command_line_options.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" command_line_options

# run ARGUMENT...: runs the program in the documents folder (with no display at all when
# NO_DISPLAY is set); its exit code goes to RC, its outputs to out.txt and err.txt.
run() {
  RC=0
  (
    cd "$WORK/docs"
    [ -z "${NO_DISPLAY:-}" ] || unset DISPLAY WAYLAND_DISPLAY
    export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
    exec timeout 10 "$ZELVAR" "$@"
  ) >"$WORK/out.txt" 2>"$WORK/err.txt" || RC=$?
}

for option in --help -h --version -v; do
  NO_DISPLAY=1 run "$option"
  [ "$RC" -eq 0 ] || fail "exit code $RC for $option with no display: $(cat "$WORK/err.txt")"
  [ ! -s "$WORK/err.txt" ] || fail "$option wrote to standard error: $(cat "$WORK/err.txt")"
  case "$option" in
    --help|-h) grep -q '^使い方: zelvar ' "$WORK/out.txt" || fail "$option printed \"$(cat "$WORK/out.txt")\"" ;;
    *) [ "$(cat "$WORK/out.txt")" = "Quillon Zelvar   Ver 1.00" ] || fail "$option printed \"$(cat "$WORK/out.txt")\"" ;;
  esac
done

run -x a.txt
[ "$RC" -eq 2 ] || fail "exit code $RC for an unknown option"
[ ! -s "$WORK/out.txt" ] || fail "an unknown option wrote to standard output: $(cat "$WORK/out.txt")"
[ "$(head -n 1 "$WORK/err.txt")" = "zelvar: 不明なオプションです: -x" ] \
  || fail "an unknown option printed \"$(cat "$WORK/err.txt")\""
grep -q '^使い方: zelvar ' "$WORK/err.txt" || fail "no usage after an unknown option"
printf 'a = b;\n' >"$WORK/docs/-reverse"
start_app -- -reverse
wait_main_window
main="$WIN"
wait_title "$main" "-reverse - Quillon Zelvar   Ver 1.00"
keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
echo "PASS: $TEST_NAME"
