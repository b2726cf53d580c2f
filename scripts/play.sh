#!/usr/bin/env bash
# Installs what is missing for the game alone (scripts/install-deps.sh --play),
# builds only the game, its resources and tonrix-inspect (preset "play", in
# build/play), and starts it; arguments go to the game.
#
# A player with neither a library nor a music folder of songs gets the demo
# library, the one the game's "Play the Demo Library" makes: made once, and the
# game started with its configuration folder pointed at the demo's own, so the
# player's preferences and library are never touched
# (`tonrix-inspect launch-plan` decides).
#
#   scripts/play.sh --print-plan    prints the decision only: no install, build or game
#
# For tests: TONRIX_SKIP_BUILD=1 skips install and build, TONRIX_GAME names the
# program to start and TONRIX_INSPECT the tonrix-inspect to ask.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
inspect="${TONRIX_INSPECT:-$root/build/play/bin/tonrix-inspect}"

if [ "${1:-}" = "--print-plan" ]; then
  if [ ! -x "$inspect" ]; then
    echo "play.sh: $inspect is not built yet; scripts/play.sh builds it" >&2
    exit 1
  fi
  exec "$inspect" launch-plan
fi

if [ -z "${TONRIX_SKIP_BUILD:-}" ]; then
  "$root/scripts/install-deps.sh" --play
  "$root/scripts/build.sh" play
fi

demo_config="$("$inspect" launch-plan --prepare)"
if [ -n "$demo_config" ]; then
  export XDG_CONFIG_HOME="$demo_config"
fi
exec "${TONRIX_GAME:-$root/build/play/bin/tonrix}" "$@"
