#!/usr/bin/env bash
# A state folder on a full disk (a 64 KiB tmpfs): no recovery copy is claimed that is not whole.
# SIGTERM then leaves the program open with the error box instead of ending with empty files (a
# 21-byte text with no copy before it), and keeps the earlier whole copy, name and all, when a
# later one (10,004 bytes) no longer fits; with room again, SIGTERM keeps the text and ends the
# program. Mounting needs root: without it the test is skipped (exit 77).
# Usage: full_state_folder.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" full_state_folder

disk="$WORK/home/.local/state"
mkdir -p "$disk"
if ! mount -t tmpfs -o size=64k,mode=0700 tmpfs "$disk" 2>/dev/null; then
  echo "SKIP: $TEST_NAME: a tmpfs cannot be mounted here (it needs root)"
  exit 77
fi
trap 'umount "$disk" 2>/dev/null || true; e2e_cleanup' EXIT
state="$disk/zelvar"
mkdir -m 0700 "$state"
fill_disk() {
  dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null || true
}
copies() {
  find "$state" -name '*.txt' ! -name '.*' | sort
}

# expect_open_after_term: SIGTERM leaves the program running, with the error box.
expect_open_after_term() {
  kill -s TERM "$APP_PID"
  wait_window "Quillon Zelvar"
  screenshot "$TEST_NAME-$1.png"
  app_running || fail "$1: the program ended with a copy that did not fit"
  answer_box "Quillon Zelvar" Return
}

# end_by_term TEXT NAME: with room again, SIGTERM ends the program and the copy holds TEXT, named NAME.
end_by_term() {
  rm -f "$disk/filler"
  kill -s TERM "$APP_PID"
  wait_exit 10
  [ "$APP_RC" -eq 143 ] || fail "exit code $APP_RC after SIGTERM with room on the disk"
  local copy
  copy="$(copies)"
  [ "$(echo "$copy" | wc -l)" -eq 1 ] || fail "recovery copies: \"$copy\", expected one"
  cmp -s "$1" "$copy" || fail "the copy does not hold the text"
  printf '%s' "$2" | iconv -f UTF-8 -t UTF-16LE | cmp -s - "${copy%.txt}.name" \
    || fail "the copy is not under the name \"$2\""
}

# A 21-byte text and no copy before it.
fill_disk
start_app
wait_main_window
main="$WIN"
type_to "$main" "short = text + 21 b;x"
sleep 1.5
expect_open_after_term "short"
[ -z "$(find "$state" -type f)" ] || fail "files left by copies that did not fit: $(find "$state" -type f)"
printf 'short = text + 21 b;x' >"$WORK/short.txt"
end_by_term "$WORK/short.txt" ""
rm -f "$state"/*

# An earlier copy of a named file, then 10,004 bytes pasted once the disk is full.
printf 'memo\r\n' >"$WORK/docs/memo.txt"
start_app "$WORK/docs/memo.txt"
wait_main_window
main="$WIN"
wait_title "$main" "memo.txt - Quillon Zelvar   Ver 1.00"
keys_to "$main" ctrl+End
type_to "$main" "first = 1;"
deadline=$((SECONDS + 10))
until [ -n "$(copies)" ] && [ "$(cat "$(copies)")" = "$(printf 'memo\r\nfirst = 1;')" ]; do
  [ $SECONDS -lt $deadline ] || fail "no recovery copy of the typed text"
  sleep 0.1
done
earlier="$WORK/earlier"
mkdir "$earlier"
cp "$state"/* "$earlier/"
fill_disk
python3 -c 'import sys; sys.stdout.write("x" * 10004)' >"$WORK/long.txt"
xclip -selection clipboard -i "$WORK/long.txt"
keys_to "$main" ctrl+v
sleep 1.5
expect_open_after_term "long"
for file in "$earlier"/*; do
  cmp -s "$file" "$state/$(basename "$file")" || fail "the earlier copy's $(basename "$file") changed"
done
[ "$(find "$state" -type f | wc -l)" -eq 3 ] || fail "files left by a copy that did not fit: $(ls -a "$state")"
{ printf 'memo\r\nfirst = 1;'; cat "$WORK/long.txt"; } >"$WORK/whole.txt"
end_by_term "$WORK/whole.txt" "$WORK/docs/memo.txt"
echo "PASS: $TEST_NAME"
