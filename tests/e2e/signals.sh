#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT end the program by that signal (a shell reads 128 + its number), and
# never with modified text lost: it goes to a recovery copy in the state folder first, even with
# "保存確認" open. The next start offers the copy: "Yes" brings the text back unsaved, "No"
# removes it, closing the box keeps it. With nothing modified the program ends at once and keeps
# nothing.
# Usage: signals.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" signals

state="$WORK/home/.local/state/zelvar"
copies() {
  find "$state" -name '*.txt' 2>/dev/null | sort
}

# expect_copy TEXT: exactly one recovery copy, holding TEXT.
expect_copy() {
  [ "$(copies | wc -l)" -eq 1 ] || fail "recovery copies: \"$(copies)\", expected one"
  printf '%s' "$1" | cmp -s - "$(copies)" || fail "the recovery copy holds \"$(cat "$(copies)")\", expected \"$1\""
}

# end_by SIGNAL CODE: sends the signal and expects the program to end with CODE.
end_by() {
  kill -s "$1" "$APP_PID"
  wait_exit 10
  [ "$APP_RC" -eq "$2" ] || fail "exit code $APP_RC after SIG$1, expected $2"
}

# SIGTERM with modified text.
start_app
wait_main_window
type_to "$WIN" "a = b"
end_by TERM 143
expect_copy "a = b"

# "Yes" brings it back unsaved (so Ctrl+Q asks); SIGHUP with "保存確認" open keeps it again.
start_app
wait_main_window
main="$WIN"
answer_box "復元確認" y
keys_to "$main" ctrl+b
wait_clipboard "a = b"
# The restored copy stays until the text is saved or let go.
expect_copy "a = b"
keys_to "$main" ctrl+q
wait_window "保存確認"
end_by HUP 129
expect_copy "a = b"

# Closing the offer's box keeps the copy; SIGINT with nothing modified changes nothing.
start_app
wait_main_window
wait_window "復元確認"
close_request "$WIN"
wait_gone "復元確認"
end_by INT 130
expect_copy "a = b"

# "No" removes it.
start_app
wait_main_window
main="$WIN"
answer_box "復元確認" n
[ -z "$(copies)" ] || fail "the declined copy is still there"
keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after Ctrl+Q"

# The display going away (the X server ends with a session that has no session manager) ends the
# program from inside Qt, with no signal: modified text is kept all the same. Last: no display
# is left after it.
start_app
wait_main_window
type_to "$WIN" "kept = 1;"
keys_to "$WIN" ctrl+b
wait_clipboard "kept = 1;"
kill "$XVFB_PID"
wait_exit 10
[ "$APP_RC" -eq 1 ] || fail "exit code $APP_RC after the display went away"
expect_copy "kept = 1;"
echo "PASS: $TEST_NAME"
