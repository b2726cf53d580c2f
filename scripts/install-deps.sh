#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing or playing Tonrix needs.
# Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-format
  # Qt 6: widgets, image formats, Linguist tools
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-image-formats-plugins qt6-translations-l10n libgl-dev libxkbcommon-dev
  # media
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev ffmpeg libsdl2-dev
  # tests, benchmarks, tools
  python3 libgtest-dev libgmock-dev libbenchmark-dev libplist-dev libplist-utils
  xvfb xauth sox fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
