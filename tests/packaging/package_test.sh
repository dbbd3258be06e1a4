#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks what it holds and declares, validates
# its desktop entry and metadata, then runs both programs from the unpacked package: the filter
# swaps, and the editor finds the help file beside itself when F1 is pressed.
# Usage: package_test.sh BUILD_FOLDER ARTEFACT_FOLDER
source "$(dirname "$0")/../e2e/lib.sh"
build="$1"
root_check() { [ -e "$root/$1" ] || fail "the package lacks /$1"; }

e2e_begin "$build/app/zelvar" "$2" package

(cd "$WORK" && cpack --config "$build/CPackConfig.cmake" -G DEB >"$WORK/cpack.log" 2>&1) \
  || { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
deb="$(ls "$WORK"/zelvar_*.deb)"

depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6widgets6 libqt6svg6 qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

root="$WORK/root"
dpkg-deb -x "$deb" "$root"
for file in usr/lib/zelvar/zelvar usr/lib/zelvar/zelvar-swap usr/lib/zelvar/Zelvar.txt \
            usr/share/applications/org.quillonzelvar.Zelvar.desktop \
            usr/share/metainfo/org.quillonzelvar.Zelvar.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/zelvar.svg; do
  root_check "$file"
done
for size in 16 32 48 256; do
  root_check "usr/share/icons/hicolor/${size}x${size}/apps/zelvar.png"
done
for command in zelvar zelvar-swap; do
  [ "$(readlink "$root/usr/bin/$command")" = "../lib/zelvar/$command" ] \
    || fail "/usr/bin/$command is not a link to the program's folder"
done

desktop-file-validate "$root/usr/share/applications/org.quillonzelvar.Zelvar.desktop" \
  || fail "desktop entry does not validate"
# "Open with" hands the files to the program.
grep -qx 'Exec=zelvar %F' "$root/usr/share/applications/org.quillonzelvar.Zelvar.desktop" \
  || fail "the desktop entry's Exec takes no file"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quillonzelvar.Zelvar.metainfo.xml" >"$WORK/as.log" 2>&1 \
  || { cat "$WORK/as.log" >&2; fail "metainfo does not validate"; }

swapped="$(printf 'abc = def;\n' | "$root/usr/bin/zelvar-swap" 2>/dev/null)"
[ "$swapped" = 'def=abc;' ] || fail "the packaged filter gave \"$swapped\""

# The desktop's "open" goes to xdg-open; a stand-in records what it was asked to open.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<SCRIPT
#!/bin/sh
echo "\$1" >>"$WORK/opened"
SCRIPT
chmod +x "$WORK/bin/xdg-open"
ZELVAR="$root/usr/bin/zelvar"
PATH="$WORK/bin:$PATH" start_app
wait_main_window
keys_to "$WIN" F1
deadline=$((SECONDS + 10))
until [ -s "$WORK/opened" ]; do
  [ -z "$(windows_titled "ヘルプ実行失敗")" ] || fail "the packaged program did not find its help file"
  [ $SECONDS -lt $deadline ] || fail "F1 opened nothing"
  sleep 0.05
done
opened="$(cat "$WORK/opened")"
[ "$opened" = "file://$root/usr/lib/zelvar/Zelvar.txt" ] || [ "$opened" = "$root/usr/lib/zelvar/Zelvar.txt" ] \
  || fail "F1 opened \"$opened\""
keys_to "$WIN" ctrl+q
wait_exit 10
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC"
echo "PASS: $TEST_NAME"
