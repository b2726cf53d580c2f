#!/usr/bin/env bash
# Pictures of every page of the game into docs/screenshots/<theme>-<scale>x/:
# the screens test's quiz and the party test's whole party, played under Xvfb
# with the GTK platform theme in its light and dark variants, at 100 % and
# 200 % scaling.
#   scripts/take-screenshots.sh [BUILD_DIR]     (default build/default)
# Needs xvfb and qt6-gtk-platformtheme; without the theme Qt's own palette is used.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
cmake --build "$build" --target screens_test party_game_test >/dev/null
for theme in light dark; do
  gtk=Adwaita
  [ "$theme" = dark ] && gtk=Adwaita:dark
  for scale in 1 2; do
    out="docs/screenshots/$theme-${scale}x"
    rm -rf "$out"
    mkdir -p "$out"
    work="$(mktemp -d)"
    HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy \
      QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME="$gtk" QT_SCALE_FACTOR="$scale" \
      TONRIX_SCREENS_DIR="$out" \
      xvfb-run -a -s '-screen 0 1920x1080x24' "$build/bin/screens_test" >"$work/log" 2>&1 ||
      { cat "$work/log"; exit 1; }
    # The party's lobby, a buzzed question and its ranking.
    HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy \
      QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME="$gtk" QT_SCALE_FACTOR="$scale" \
      TONRIX_SCREENS_DIR="$out" \
      xvfb-run -a -s '-screen 0 1920x1080x24' "$build/bin/party_game_test" \
      --gtest_filter='*WholeParty*' >"$work/log" 2>&1 ||
      { cat "$work/log"; exit 1; }
    rm -rf "$work"
    echo "$out: $(ls "$out" | wc -l) pictures"
  done
done
