#!/usr/bin/env bash
# Start-up: milliseconds from the exec of the game to the first expose of its
# window (the welcome page), and the shared objects loaded by then; the
# median of RUNS starts under one Xvfb, with a temporary home and no library
# (the welcome page paints before the library is looked for).
#   scripts/bench-first-paint.sh [GAME] [RUNS]   (default build/default/bin/tonrix, 21)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$(realpath "${1:-$root/build/default/bin/tonrix}")"
runs=${2:-21}
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

run_game() {
  HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share \
    XDG_CACHE_HOME=$work/.cache DISPLAY=$display SDL_AUDIODRIVER=dummy \
    TONRIX_FIRST_PAINT_SINCE=$(date +%s%N) "$game" 2>/dev/null
}

run_game >/dev/null || true # warms the page cache
results=$(mktemp)
for ((i = 0; i < runs; i++)); do run_game >>"$results" || true; done
ms=$(sed -n 's/.*"firstPaintMs":\([0-9.]*\).*/\1/p' "$results" | median)
libs=$(sed -n 's/.*"sharedObjects":\([0-9]*\).*/\1/p' "$results" | median)
printf '%-40s %10s %14s\n' program "first ms" "shared objects"
printf '%-40s %10s %14s\n' "$(basename "$game") ($game)" "$ms" "$libs"
rm -f "$results"
