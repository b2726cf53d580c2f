#!/usr/bin/env bash
# Installs the Debian 12 packages Tonrix needs. Safe to run again: apt skips
# what is already there.
#   scripts/install-deps.sh          everything: building, testing, benchmarks, packaging
#   scripts/install-deps.sh --play   only what building and playing the game needs
set -euo pipefail

# Building and running the game; the game makes its demo library itself.
play=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-tools-dev qt6-l10n-tools libgl-dev libxkbcommon-dev
  qt6-image-formats-plugins qt6-translations-l10n fonts-dejavu-core
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libsdl2-dev libpulse-dev
  # music folders' tags and loudness
  libtag1-dev libebur128-dev
  # the statistics and other music programs' libraries: SQLite through Qt's
  # driver (and SQLite's own headers, to set it up for readers on several
  # threads); the score chart (Qt Charts' CMake files need Qt's OpenGL ones,
  # which its package does not pull in)
  libqt6sql6-sqlite libsqlite3-dev qt6-charts-dev libqt6opengl6-dev
)
# Tests, sanitizers, fuzzing, benchmarks, formatting and the tools they drive.
develop=(
  git clang libclang-rt-14-dev clang-format qt6-base-dev-tools qt6-tools-dev-tools
  libgtest-dev libgmock-dev libbenchmark-dev libplist-dev libplist-utils
  xvfb xauth x11-utils sox
  # a private sound server for the PulseAudio output's test and the media benchmarks
  pulseaudio
  # the Debian package and the desktop files' checks, the screen reader's view
  appstream desktop-file-utils lintian dbus at-spi2-core python3-pyatspi
  qt6-gtk-platformtheme
  # the tests' audio files, the scripts that drive the tools
  ffmpeg python3
)

packages=("${play[@]}")
[ "${1:-}" = "--play" ] || packages+=("${develop[@]}")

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
