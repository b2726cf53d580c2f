#!/usr/bin/env bash
# Installs what is missing for the game alone (scripts/install-deps.sh --play),
# builds only the game and its resources (preset "play", in build/play), and
# starts it; arguments go to the game.
#
# A player with neither a library nor a music folder of songs gets the demo
# library: made once under
# ${XDG_DATA_HOME:-~/.local/share}/tonrix/demo, and the game started with its
# configuration folder pointed at the demo's own, so the player's preferences
# and library are never touched (scripts/launch-plan.py decides).
#
#   scripts/play.sh --print-plan    prints the decision only: no install, build or game
#
# For tests: TONRIX_SKIP_BUILD=1 skips install and build, TONRIX_GAME names the
# program to start, and launch-plan.py's variables apply.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ "${1:-}" = "--print-plan" ]; then
  exec python3 "$root/scripts/launch-plan.py" --print
fi

if [ -z "${TONRIX_SKIP_BUILD:-}" ]; then
  "$root/scripts/install-deps.sh" --play
  "$root/scripts/build.sh" play
fi

demo_config="$(python3 "$root/scripts/launch-plan.py" --prepare)"
if [ -n "$demo_config" ]; then
  export XDG_CONFIG_HOME="$demo_config"
fi
exec "${TONRIX_GAME:-$root/build/play/bin/tonrix}" "$@"
