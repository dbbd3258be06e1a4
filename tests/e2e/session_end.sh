#!/usr/bin/env bash
# The end of the desktop session, through a real (minimal) session manager: where the manager
# allows a question the guard asks, "No" holds for that shutdown (its Die asks nothing more) and
# Cancel cancels the shutdown; where it allows none, the text goes to a recovery copy in the
# state folder and the user's file stays as it was; the next start offers the copy, and the
# restored text comes back unsaved under its file's name.
# Usage: session_end.sh PROGRAM ARTEFACT_FOLDER SESSION_MANAGER_PROGRAM
source "$(dirname "$0")/lib.sh"
MANAGER="${3:-}"
e2e_begin "${1:-}" "${2:-}" session_end
[ -x "$MANAGER" ] || fail "no session manager program at $MANAGER"

# The manager reads its commands from a pipe that stays open on descriptor 7.
mkfifo "$WORK/manager.in"
setpriv --pdeathsig KILL "$MANAGER" <"$WORK/manager.in" >"$WORK/manager.out" 2>"$WORK/manager.log" &
exec 7>"$WORK/manager.in"
REPORTS_READ=0

# expect_report LINE: waits for LINE among the manager's reports not yet read; those before it
# and it are read.
expect_report() {
  local deadline=$((SECONDS + 10)) found
  while :; do
    found="$(tail -n +$((REPORTS_READ + 1)) "$WORK/manager.out" | grep -n -x -F -m 1 -- "$1" | cut -d: -f1 || true)"
    if [ -n "$found" ]; then
      REPORTS_READ=$((REPORTS_READ + found))
      return 0
    fi
    [ $SECONDS -lt $deadline ] || fail "the session manager did not report \"$1\" (it reported: $(tr '\n' ' ' <"$WORK/manager.out"))"
    sleep 0.05
  done
}

to_manager() {
  echo "$*" >&7
}

deadline=$((SECONDS + 10))
until grep -q '^SESSION_MANAGER=' "$WORK/manager.out"; do
  [ $SECONDS -lt $deadline ] || { cat "$WORK/manager.log" >&2; fail "the session manager did not start"; }
  sleep 0.05
done
SESSION_MANAGER="$(sed -n 's/^SESSION_MANAGER=//p' "$WORK/manager.out")"
export SESSION_MANAGER
REPORTS_READ=1

state="$WORK/home/.local/state/zelvar"
copies() {
  find "$state" -name '*.txt' 2>/dev/null | sort
}

start_registered() {
  start_app
  wait_main_window
  main="$WIN"
  expect_report registered
}

# 1. A question allowed, answered "No": the Die that follows ends the program without asking again.
start_registered
type_to "$main" "a = b"
to_manager save any
expect_report interact-request
answer_box "保存確認" n
expect_report "interact-done 0"
expect_report "save-done 1"
to_manager die
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after the Die"
[ -z "$(copies)" ] || fail "a recovery copy of text the user declined to keep: $(copies)"
expect_report closed

# 2. Cancel cancels the shutdown, and the text stays. A Die all the same (a manager that ignores
# the cancel) keeps the text as a recovery copy.
start_registered
type_to "$main" "a = b"
to_manager save any
expect_report interact-request
answer_box "保存確認" Escape
expect_report "interact-done 1"
to_manager cancelled
keys_to "$main" ctrl+b
wait_clipboard "a = b"
app_running || fail "the program ended although the shutdown was cancelled"
to_manager die
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after a Die that followed Cancel"
[ "$(copies | wc -l)" -eq 1 ] || fail "after a Die that followed Cancel, recovery copies: $(copies)"
printf 'a = b' | cmp -s - "$(copies)" || fail "the recovery copy holds \"$(cat "$(copies)")\""
expect_report closed
rm -r "$state"

# 3. No question allowed: the text goes to a recovery copy; the file it belongs to stays as it was.
document="$WORK/docs/doc.txt"
printf 'old' >"$document"
start_registered
keys_to "$main" ctrl+o
wait_window "開く"
enter_path_in_dialog "$WIN" "$document"
wait_title "$main" "doc.txt - Quillon Zelvar   Ver 1.00"
type_to "$main" "new "
to_manager save none
expect_report "save-done 1"
[ -z "$(windows_titled "保存確認")" ] || fail "the guard asked although the session allows no question"
to_manager die
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after the Die without a question"
[ "$(cat "$document")" = old ] || fail "the document was written without a question: \"$(cat "$document")\""
[ "$(copies | wc -l)" -eq 1 ] || fail "recovery copies after the Die: $(copies)"
printf 'new old' | cmp -s - "$(copies)" || fail "the recovery copy holds \"$(cat "$(copies)")\""

# The next start offers it; the restored text is unsaved and belongs to its file again.
start_registered
wait_window "復元確認"
screenshot session_end-offer.png
answer_box "復元確認" y
wait_title "$main" "*doc.txt - Quillon Zelvar   Ver 1.00"
keys_to "$main" ctrl+b
wait_clipboard "new old"
# The restored copy stays until the text is saved or let go, as it is here.
[ "$(copies | wc -l)" -eq 1 ] || fail "the restored copy is gone before the text was saved: $(copies)"
keys_to "$main" ctrl+q
answer_box "保存確認" n
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
[ "$(cat "$document")" = old ] || fail "the document changed: \"$(cat "$document")\""
[ -z "$(copies)" ] || fail "the copy of a text let go is still there: $(copies)"
echo "PASS: $TEST_NAME"
