#!/usr/bin/env bash
# Japanese typed through a real input method, ibus with Mozc, as a typist meets it: a conversion
# committed, 〜 in Shift-JIS and in UTF-8, a commit at the edge of a long line's row, a
# reconversion of a selection made either way, Escape on a composition over a selection, a click
# and a toolbar button during a composition, and a composition while a large file fills the area. Each case saves the file and
# compares its bytes with what was meant; the first candidate is the only one ever committed, and
# each case has a home folder of its own, so that nothing Mozc learnt in one changes the
# candidates of the next.
# Mozc converts nothing for root: as root, ibus and the program run as nobody.
# The same cases run with fcitx5 and Mozc, but for reconversion, which Mozc does not offer there.
# Usage: input_method.sh PROGRAM ARTEFACT_FOLDER [ibus|fcitx5] (screenshots IM-composing.png,
# IM-row_edge.png and IM-candidates.png go there).
source "$(dirname "$0")/lib.sh"
IM="${3:-ibus}"
e2e_begin "$1" "$2" "input_method_$IM"

case "$IM" in
  ibus) tools=(ibus ibus-daemon dbus-daemon) mozc=/usr/lib/ibus-mozc/ibus-engine-mozc ;;
  fcitx5) tools=(fcitx5 fcitx5-remote dbus-daemon) mozc=/usr/lib/x86_64-linux-gnu/fcitx5/fcitx5-mozc.so ;;
  *) fail "no input method \"$IM\"" ;;
esac
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done
[ -e "$mozc" ] || fail "Mozc for $IM is missing (scripts/deps.sh installs it)"

run_as=()
[ "$(id -u)" -ne 0 ] || run_as=(--reuid=nobody --regid=nogroup --clear-groups)
# The other user reaches its own folders below the work folder, and a copy of the program.
chmod 711 "$WORK"
mkdir "$WORK/bin"
install -m 755 "$ZELVAR" "$WORK/bin/zelvar"
ZELVAR="$WORK/bin/zelvar"

IME_PID=""
CASE=""
CASES=0

# Everything the input method started runs in one session of its own, ended as a whole.
ime_end() {
  [ -n "$IME_PID" ] || return 0
  local pids
  pids="$(ps -o pid= -s "$IME_PID" 2>/dev/null || true)"
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill $pids 2>/dev/null || true
  wait "$IME_PID" 2>/dev/null || true
  IME_PID=""
}
trap 'ime_end; e2e_cleanup' EXIT

# as_ime COMMAND...: runs COMMAND as the input method's user, in the case's environment.
as_ime() {
  setpriv "${run_as[@]}" env HOME="$CASE/home" XDG_RUNTIME_DIR="$CASE/run" DISPLAY="$DISPLAY" LANG=C.UTF-8 \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$CASE/run/bus" IBUS_ADDRESS_FILE="$CASE/ibus-address" NO_AT_BRIDGE=1 "$@"
}

# ime_begin NAME: a fresh home with Mozc starting in hiragana, a session bus, the input method
# with Mozc, and the program's environment for it.
ime_begin() {
  CASES=$((CASES + 1))
  CASE="$WORK/case$CASES"
  TEST_NAME="input_method_$IM-$1"
  mkdir -p "$CASE/home/.config/mozc" "$CASE/home/.config/fcitx5" "$CASE/run" "$CASE/docs"
  chmod 700 "$CASE/run"
  printf 'engines {\n name : "mozc-jp"\n longname : "Mozc"\n layout : "default"\n layout_variant : ""\n layout_option : ""\n rank : 80\n}\nactive_on_launch: True\n' \
    >"$CASE/home/.config/mozc/ibus_config.textproto"
  printf '[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=mozc\n\n[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n[Groups/0/Items/1]\nName=mozc\nLayout=\n\n[GroupOrder]\n0=Default\n' \
    >"$CASE/home/.config/fcitx5/profile"
  [ ${#run_as[@]} -eq 0 ] || chown -R nobody:nogroup "$CASE"
  local start="ibus-daemon --single --emoji-extension=disable --replace"
  [ "$IM" = ibus ] || start="fcitx5 --disable=wayland,ibus,fcitx4,kimpanel,notificationitem"
  # The session ends itself when this script has gone without ending it, as when killed outright.
  as_ime setsid --fork bash -c 'echo $$ >"$XDG_RUNTIME_DIR/session"
    dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" &
    $1 &
    while [ -e "/proc/$0" ]; do sleep 0.5; done
    kill $(ps -o pid= -s $$)' $$ "$start" >>"$CASE/ime.log" 2>&1
  local deadline=$((SECONDS + 20))
  until IME_PID="$(cat "$CASE/run/session" 2>/dev/null)" && [ -n "$IME_PID" ]; do
    [ $SECONDS -lt $deadline ] || fail "the input method's session did not start"
    sleep 0.05
  done
  if [ "$IM" = ibus ]; then
    # Setting the engine answers 1 even when it worked.
    until as_ime ibus engine mozc-jp >/dev/null 2>&1; [ "$(as_ime ibus engine 2>/dev/null)" = mozc-jp ]; do
      [ $SECONDS -lt $deadline ] || { cat "$CASE/ime.log" >&2; fail "ibus did not take Mozc as its engine within 20 s"; }
      sleep 0.1
    done
    APP_ENV=(QT_IM_MODULE=ibus XMODIFIERS=@im=ibus IBUS_ADDRESS_FILE="$CASE/ibus-address")
  else
    until as_ime fcitx5-remote >/dev/null 2>&1; do
      [ $SECONDS -lt $deadline ] || { cat "$CASE/ime.log" >&2; fail "fcitx5 did not answer within 20 s"; }
      sleep 0.1
    done
    APP_ENV=(QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx)
  fi
  APP_HOME="$CASE/home"
  APP_AS=("${run_as[@]}")
  APP_ENV+=(XDG_RUNTIME_DIR="$CASE/run" DBUS_SESSION_BUS_ADDRESS="unix:path=$CASE/run/bus")
}

# ime_focus: gives the main window the keyboard; fcitx5 then takes Mozc for it.
ime_focus() {
  xdotool windowfocus --sync "$MAIN"
  [ "$IM" = fcitx5 ] || return 0
  local deadline=$((SECONDS + 10))
  until as_ime fcitx5-remote -s mozc >/dev/null 2>&1; [ "$(as_ime fcitx5-remote -n 2>/dev/null)" = mozc ]; do
    [ $SECONDS -lt $deadline ] || fail "fcitx5 did not take Mozc within 10 s"
    sleep 0.1
  done
}

# ime_open FILE BYTES: writes BYTES (printf's escapes) as FILE in the case's folder and opens it.
ime_open() {
  DOC="$CASE/docs/$1"
  printf "$2" >"$DOC"
  [ ${#run_as[@]} -eq 0 ] || chown nobody:nogroup "$DOC"
  start_app "$DOC"
  wait_main_window
  MAIN="$WIN"
  wait_title "$MAIN" "$1 - Quillon Zelvar   Ver 1.00"
  ime_focus
}

# typed TEXT: types TEXT through the input method, as a typist does.
typed() {
  xdotool type --delay 60 "$1"
}

# pressed KEY...: presses keys through the input method, one after another.
pressed() {
  xdotool key --delay 100 "$@"
}

# saved_as BYTES: saves the file over itself and waits for it to hold BYTES (printf's escapes),
# then quits.
saved_as() {
  printf "$1" >"$CASE/expected"
  saved_as_expected
}

# saved_as_expected: as saved_as, for the bytes in the case's file "expected".
saved_as_expected() {
  sleep 0.3
  keys_to "$MAIN" ctrl+s
  answer_box "上書き確認" Return
  local deadline=$((SECONDS + 10))
  until cmp -s "$CASE/expected" "$DOC"; do
    if [ $SECONDS -ge $deadline ]; then
      echo "expected:" >&2; od -An -tx1 "$CASE/expected" | head -n 8 >&2
      echo "saved:" >&2; od -An -tx1 "$DOC" | head -n 8 >&2
      fail "the saved file differs from what was typed"
    fi
    sleep 0.05
  done
  keys_to "$MAIN" ctrl+q
  wait_exit 10
  ime_end
}

# kanjihenkan, converted with Space: its first candidate is 漢字変換 (8A BF 8E 9A 95 CF 8A B7).
# (かんじ alone is 感じ first.)
ime_begin conversion
ime_open conversion.txt 'abc = def;\r\n'
pressed ctrl+End
typed kanjihenkan
sleep 0.5
screenshot "$IM-composing.png"
pressed space Return
saved_as 'abc = def;\r\n\x8a\xbf\x8e\x9a\x95\xcf\x8a\xb7'

# ~ in hiragana is 〜 (U+301C WAVE DASH): 81 60 in Shift-JIS, E3 80 9C in UTF-8.
ime_begin wave_dash_shift_jis
ime_open wave.txt 'x = 1;\r\n'
pressed ctrl+End
typed '~'
pressed Return
saved_as 'x = 1;\r\n\x81\x60'

ime_begin wave_dash_utf8
# 日本語 in UTF-8: no Shift-JIS text.
ime_open wave.txt 'x = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";\n'
pressed ctrl+End
typed '~'
pressed Return
saved_as 'x = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";\n\xe3\x80\x9c'

# A line of 20,000 characters is shown in rows of 4,096: End in the first row goes to its edge.
row="$(printf 'x%.0s' $(seq 4096))"
rest="$(printf 'y%.0s' $(seq 15904))"
ime_begin row_edge
ime_open long.txt "$row$rest\r\n"
pressed ctrl+Home End
typed kanjihenkan
sleep 0.5
screenshot "$IM-row_edge.png"
pressed space Return
saved_as "$row\x8a\xbf\x8e\x9a\x95\xcf\x8a\xb7$rest\r\n"

if [ "$IM" = ibus ]; then
  # 漢字です reconverted with Henkan: its first candidate is 感じです (8A B4 82 B6 82 C5 82 B7).
  ime_begin reconversion_left_to_right
  ime_open reconvert.txt 'abc = def;\r\n\x8a\xbf\x8e\x9a\x82\xc5\x82\xb7\r\n'
  pressed ctrl+End Up shift+End Henkan
  sleep 1
  screenshot "$IM-candidates.png"
  pressed Return
  saved_as 'abc = def;\r\n\x8a\xb4\x82\xb6\x82\xc5\x82\xb7\r\n'

  ime_begin reconversion_right_to_left
  ime_open reconvert.txt 'abc = def;\r\n\x8a\xbf\x8e\x9a\x82\xc5\x82\xb7\r\n'
  pressed ctrl+End Up End shift+Home Henkan
  pressed Return
  saved_as 'abc = def;\r\n\x8a\xb4\x82\xb6\x82\xc5\x82\xb7\r\n'
fi

# Escape on にほんご composed over "def" brings the selection back: Right then stands after it.
ime_begin escape_over_selection
ime_open escape.txt 'abc = def;\r\n'
pressed ctrl+Home End Left shift+Left shift+Left shift+Left
typed nihongo
pressed Escape Right
typed kanjihenkan
pressed space Return
saved_as 'abc = def\x8a\xbf\x8e\x9a\x95\xcf\x8a\xb7;\r\n'

# A click while にほんご is composed at the end of line 1 commits it there, once; the caret then
# stands at the click, before c, where あ goes.
ime_begin click_while_composing
ime_open click.txt 'abc = def;\r\nxyz\r\n'
pressed ctrl+Home End
typed nihongo
sleep 0.5
# Between b and c: line 1 is 72 pixels down the window, its text starts 5 pixels in and its
# characters are 8 wide.
xdotool mousemove --window "$MAIN" 21 72 click 1
typed a
pressed Return
saved_as 'ab\x82\xa0c = def;\x82\xc9\x82\xd9\x82\xf1\x82\xb2\r\nxyz\r\n'

# Save As clicked on the toolbar while にほんご is composed: it goes in once, where it stood, and
# nothing goes into the dialog's file name (ibus commits it again, to the widget with the focus).
ime_begin toolbar_while_composing
ime_open toolbar.txt 'abc = def;\r\n'
pressed ctrl+End
typed nihongo
sleep 0.5
xdotool mousemove --window "$MAIN" 87 37 click 1
wait_window "名前を付けて保存"
dialog="$WIN"
sleep 0.5
printf 'nothing copied' | xclip -selection clipboard
keys_to "$dialog" ctrl+a ctrl+c
sleep 0.3
[ "$(clipboard_text)" = "nothing copied" ] || fail "the file name holds \"$(clipboard_text)\""
keys_to "$dialog" Escape
wait_gone "名前を付けて保存"
xdotool windowfocus --sync "$MAIN"
saved_as 'abc = def;\r\n\x82\xc9\x82\xd9\x82\xf1\x82\xb2'

# にほんご typed while a file of 1,000,000 lines fills the area goes nowhere; あ typed after the
# fill goes in alone.
ime_begin fill
python3 - "$CASE/docs/large.txt" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"".join(b"value_%d = count_%d;\r\n" % (i, i % 97) for i in range(1000000)))
PY
[ ${#run_as[@]} -eq 0 ] || chown nobody:nogroup "$CASE/docs/large.txt"
DOC="$CASE/docs/large.txt"
# On a busy machine the fill may be done before the composition is: the case is then run again
# (three times at most) rather than taken for a fault.
for attempt in 1 2 3; do
  start_app "$DOC"
  wait_main_window
  MAIN="$WIN"
  wait_title "$MAIN" "large.txt - Quillon Zelvar   Ver 1.00"
  ime_focus
  typed nihongo
  # Still filling: the line at the end of what is in is short of the last.
  keys_to "$MAIN" ctrl+End Up Home shift+End ctrl+c ctrl+Home
  deadline=$((SECONDS + 10))
  until copied="$(clipboard_text)"; [[ "$copied" =~ ^value_([0-9]+)\ =\ count_[0-9]+\;$ ]]; do
    [ $SECONDS -lt $deadline ] || fail "no line was copied while the file filled (\"$copied\")"
    sleep 0.05
  done
  [ "${BASH_REMATCH[1]}" -eq 999999 ] || break
  [ "$attempt" -lt 3 ] || fail "the file was all in before the composition, three times"
  echo "the file was all in before the composition: once more"
  kill -KILL "$APP_PID"
  { wait "$APP_PID"; } 2>/dev/null || true
  APP_PID=""
  rm -rf "$CASE/home/.local/state/zelvar"
done
# Save As is refused until the whole text is in.
deadline=$((SECONDS + 60))
until [ -n "$(windows_titled "名前を付けて保存")" ]; do
  [ $SECONDS -lt $deadline ] || fail "Save As still refused 60 s after the file was opened"
  keys_to "$MAIN" ctrl+alt+s
  sleep 0.3
done
answer_box "名前を付けて保存" Escape
xdotool windowfocus --sync "$MAIN"
typed a
pressed Return
{ printf '\x82\xa0'; cat "$DOC"; } >"$CASE/expected"
saved_as_expected

echo "PASS: input_method_$IM"
