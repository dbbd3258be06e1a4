#!/usr/bin/env bash
# The program killed outright (SIGKILL, as the OOM killer or a power cut ends it) at random moments
# while text is typed into an open file loses at most the last seconds of typing: after each kill
# the recovery copy holds the file's text followed by a prefix of what was typed, missing no more
# than what was typed in the last 4 s, and is never a mix of two states (it is whole, under the
# file's name and encoding); a copy is made a second after typing stops and every three seconds
# while it goes on. The next start offers the copy and brings the text back.
# The rounds mostly wait for the program and the keys, so they are dealt out to shares that run
# side by side, each on a display of its own; the last share also checks the offer.
# Usage: kill_while_typing.sh PROGRAM ARTEFACT_FOLDER [SHARE SHARES]
source "$(dirname "$0")/lib.sh"
readonly SHARE="${3:-1}" SHARES="${4:-1}"
e2e_begin "$1" "$2" "kill_while_typing_$SHARE"

readonly ROUNDS=22
readonly LOSS_LIMIT_S=4
state="$WORK/home/.local/state/zelvar"
base="$WORK/docs/base.txt"
# 420 KB of short lines: it goes in at once, and each copy of it takes a few milliseconds to write.
python3 -c 'import sys; open(sys.argv[1], "wb").write(b"".join(b"line %06d = value;\r\n" % i for i in range(20000)))' "$base"

# kill_app: SIGKILL; the program is reaped without the shell's notice of how it ended.
kill_app() {
  kill -KILL "$APP_PID"
  killed=$(date +%s%N)
  APP_RC=0
  { wait "$APP_PID"; } 2>/dev/null || APP_RC=$?
  APP_PID=""
}

# check_round ROUND TYPED_FILE LOG KILLED_NS: the copy left by the kill, against what was typed.
check_round() {
  python3 - "$state" "$base" "$2" "$3" "$4" "$LOSS_LIMIT_S" "$1" <<'PY' || fail "round $1: see above"
import glob, os, sys
state, base, typed_file, log, killed_ns, limit, round_ = sys.argv[1:]
copies = [p for p in glob.glob(os.path.join(state, "*.txt")) if not os.path.basename(p).startswith(".")]
typed = open(typed_file, "rb").read()
start = open(base, "rb").read()
stamps = [tuple(map(int, line.split())) for line in open(log)]
# What was typed before the kill by more than the limit must be in the copy.
due = max([n for t, n in stamps if t <= int(killed_ns) - float(limit) * 1e9], default=0)
if len(copies) > 1:
    sys.exit(f"round {round_}: {len(copies)} copies")
copied = -1
if copies:
    text = open(copies[0], "rb").read()
    if not text.startswith(start) or not typed.startswith(text[len(start):]):
        sys.exit(f"round {round_}: the copy is no state of the text: ...{text[len(start) - 20:]!r}")
    copied = len(text) - len(start)
    stem = copies[0][:-len(".txt")]
    if open(stem + ".name", "rb").read() != base.encode("utf-16-le"):
        sys.exit(f"round {round_}: the copy is under another name")
    if open(stem + ".encoding", "rb").read() != b"Shift_JIS":
        sys.exit(f"round {round_}: the copy is in another encoding")
print(f"round {round_:>2}: typed {len(typed):>4}, due {due:>4}, copied {copied:>4}")
if max(copied, 0) < due:
    sys.exit(f"round {round_}: {due - max(copied, 0)} characters typed more than {limit} s before the kill are lost")
PY
}

for round in $(seq "$SHARE" "$SHARES" "$ROUNDS"); do
  # Each round the same, whichever share it falls to.
  RANDOM=$((21 + round))
  rm -rf "$state"
  start_app "$base"
  wait_main_window
  wait_title "$WIN" "base.txt - Quillon Zelvar   Ver 1.00"
  keys_to "$WIN" ctrl+End
  typed="$WORK/typed.$round"
  log="$WORK/typing.$round"
  : >"$typed"
  : >"$log"
  # Typing for 0.3 to 5 s, in words, with now and then a pause in which the text rests.
  duration_ms=$((300 + RANDOM % 4700))
  started=$(date +%s%N)
  words=0
  while [ $((($(date +%s%N) - started) / 1000000)) -lt "$duration_ms" ]; do
    if [ $((RANDOM % 10)) -eq 0 ]; then
      sleep 1.3
      continue
    fi
    words=$((words + 1))
    word="w$(printf %04d "$words") "
    xdotool type --delay 8 "$word"
    printf '%s' "$word" >>"$typed"
    echo "$(date +%s%N) $(stat -c %s "$typed")" >>"$log"
  done
  # The kill falls at any moment of what the program does, a copy being written among them.
  sleep "0.$((RANDOM % 10))"
  kill_app
  [ "$APP_RC" -eq 137 ] || fail "round $round: exit code $APP_RC after SIGKILL"
  check_round "$round" "$typed" "$log" "$killed"
done

if [ "$SHARE" -ne "$SHARES" ]; then
  echo "PASS: $TEST_NAME"
  exit 0
fi

# The next start offers what the last kill left; "Yes" brings it back, modified, under its name.
rm -rf "$state"
start_app
wait_main_window
main="$WIN"
type_to "$main" "kept = 1;"
sleep 1.5
kill_app
start_app
wait_main_window
main="$WIN"
answer_box "復元確認" y
wait_title "$main" "*新規 - Quillon Zelvar   Ver 1.00"
keys_to "$main" ctrl+b
wait_clipboard "kept = 1;"
keys_to "$main" ctrl+q
wait_window "保存確認"
echo "PASS: $TEST_NAME"
