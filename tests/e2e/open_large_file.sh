#!/usr/bin/env bash
# Opens a generated file of 1,000,000 lines (25 MB) from the command line: its first lines show
# while the rest goes in, and the window answers meanwhile (the caret goes to the end of what is
# in so far, and the line there is copied). Once all is in, copy-all (disabled while filling)
# gives the whole text, and the program quits without a question: nothing was changed.
# Usage: open_large_file.sh PROGRAM ARTEFACT_FOLDER (screenshots large_filling.png,
# large_scrolled.png and large_filled.png go there).
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" open_large_file

lines=1000000
doc="$WORK/docs/large.txt"
python3 - "$doc" "$lines" <<'PY'
import sys
count = int(sys.argv[2])
with open(sys.argv[1], "wb") as f:
    f.write(b"".join(b"value_%d = count_%d;\r\n" % (i, i % 97) for i in range(count)))
PY

start_app large.txt
wait_main_window
main="$WIN"
wait_title "$main" "large.txt - Quillon Zelvar   Ver 1.00"
screenshot large_filling.png

keys_to "$main" ctrl+End Up Home shift+End ctrl+c
deadline=$((SECONDS + 10))
until copied="$(clipboard_text)"; [[ "$copied" =~ ^value_([0-9]+)\ =\ count_[0-9]+\;$ ]]; do
  [ $SECONDS -lt $deadline ] || fail "the line at the end of the text filled so far was not copied (\"$copied\")"
  sleep 0.05
done
[ "${BASH_REMATCH[1]}" -lt $((lines - 1)) ] \
  || fail "the keys were answered only once the whole text was in (line ${BASH_REMATCH[1]} copied)"
keys_to "$main" ctrl+Home Page_Down Page_Down
screenshot large_scrolled.png

# Copy-all does nothing until the whole text is in.
tr -d '\r' <"$doc" >"$WORK/expected.txt"
deadline=$((SECONDS + 60))
while :; do
  keys_to "$main" ctrl+b
  sleep 0.3
  [ "$(timeout 10 xclip -o -selection clipboard 2>/dev/null | head -c 18)" = "value_0 = count_0;" ] && break
  [ $SECONDS -lt $deadline ] || fail "copy-all did not give the text within 60 s"
done
timeout 30 xclip -o -selection clipboard >"$WORK/copied.txt"
cmp -s "$WORK/expected.txt" "$WORK/copied.txt" || fail "copy-all after the fill did not give the whole text"
screenshot large_filled.png

keys_to "$main" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after quitting"
echo "PASS: $TEST_NAME"
