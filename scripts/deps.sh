#!/usr/bin/env bash
# Installs the Debian packages the build, the program and its tests need, skipping those present.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libpcre2-dev qt6-svg-dev qt6-translations-l10n qt6-qpa-plugins libqt6svg6
  fonts-noto-cjk
  libgtest-dev libbenchmark-dev
  xvfb xdotool xclip imagemagick x11-utils openbox libx11-dev libsm-dev libice-dev
  desktop-file-utils appstream dpkg-dev file
  ibus ibus-mozc dbus-x11 fcitx5 fcitx5-mozc fcitx5-frontend-qt6
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
