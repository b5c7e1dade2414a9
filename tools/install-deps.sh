#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need; only the missing ones.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6opengl6-dev libxcb-xkb-dev
  libopenal-dev libespeak-ng-dev espeak-ng-data
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng
  pulseaudio pulseaudio-utils libpulse-dev
  libarchive-dev libsndfile1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool xclip x11-apps imagemagick sox libxtst-dev
  liblouis-data
  orca at-spi2-core dbus-daemon openbox
  libbrlapi-dev brltty
  desktop-file-utils appstream lintian librsvg2-bin
  emscripten node-acorn nodejs chromium firefox-esr
  curl dpkg-dev xz-utils
)
# The browser tests' packages come through npm: Debian's, where the machine's Node.js does not bring its own.
command -v npm >/dev/null || packages+=(npm)
# make fuzz builds with clang and libFuzzer.
[ "${1:-}" = --fuzz ] && packages+=(clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
