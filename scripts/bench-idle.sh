#!/usr/bin/env bash
# CPU the game spends at rest on its settings page, in percent of one core,
# through SDL's dummy driver and through a private PulseAudio server of its
# own (a null sink on a socket in a temporary folder: the machine's sound
# server and default output are not touched). The game runs under Xvfb on the
# demo library (made once into build/idle-data by the tonrix-inspect beside
# the game) with a temporary home.
#   scripts/bench-idle.sh [GAME] [SECONDS]   (default build/default/bin/tonrix, 20)
# SETTLE=S: seconds from the start to the measurement (default 30).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$(realpath "${1:-$root/build/default/bin/tonrix}")"
seconds=${2:-20}
data=$root/build/idle-data
# Songs already made are kept, and an unchanged folder keeps its library file.
library=$(XDG_DATA_HOME=$data "$(dirname "$game")/tonrix-inspect" demo "$data/Demo Music")

work=$(mktemp -d)
pulse_pid=
game_pid=
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n $pulse_pid ]] && kill "$pulse_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# Percent of one core that each of the given processes spends over $seconds.
measure() {
  local before=() after=() pid
  for pid in "$@"; do before+=("$(ticks "$pid")"); done
  sleep "$seconds"
  local i=0 out=()
  for pid in "$@"; do
    after=$(ticks "$pid")
    out+=("$(awk -v a="${before[$i]}" -v b="$after" -v hz="$hz" -v s="$seconds" \
      'BEGIN { printf "%.3f", 100 * (b - a) / hz / s }')")
    i=$((i + 1))
  done
  echo "${out[@]}"
}

start_game() { # driver
  local home=$work/home-$1
  mkdir -p "$home/Music/iTunes"
  ln -sf "$library" "$home/Music/iTunes/iTunes Music Library.xml"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_CACHE_HOME=$home/.cache SDL_AUDIODRIVER=$1 \
    xvfb-run -a -s '-screen 0 1280x800x24' "$game" >/dev/null 2>&1 &
  local wrapper=$!
  # xvfb-run's child: the game itself.
  for _ in $(seq 50); do
    game_pid=$(pgrep -P $wrapper -x "$(basename "$game" | cut -c1-15)" || true)
    [[ -n $game_pid ]] && break
    sleep 0.2
  done
  [[ -n $game_pid ]] || { echo "the game did not start" >&2; exit 1; }
  # The settings page comes five seconds after the load began; the loudness
  # of the chosen playlist is measured in the background then, for a while.
  sleep "${SETTLE:-30}"
}

stop_game() {
  kill "$game_pid" 2>/dev/null || true
  for _ in $(seq 30); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$game_pid" 2>/dev/null || true # older builds let SDL take SIGTERM
  while kill -0 "$game_pid" 2>/dev/null; do sleep 0.1; done
  game_pid=
}

printf '%-12s %12s %14s\n' driver "game %core" "server %core"
start_game dummy
printf '%-12s %12s %14s\n' dummy "$(measure "$game_pid")" -
stop_game

if command -v pulseaudio >/dev/null; then
  mkdir -p "$work/pulse"
  HOME=$work/pulse XDG_RUNTIME_DIR=$work/pulse XDG_CONFIG_HOME=$work/pulse \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L module-null-sink -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
    >/dev/null 2>&1 &
  pulse_pid=$!
  for _ in $(seq 50); do [[ -S $work/pulse/native ]] && break; sleep 0.1; done
  export PULSE_SERVER=unix:$work/pulse/native
  printf '%-12s %12s %14s\n' "pulse alone" - "$(measure "$pulse_pid")"
  start_game pulseaudio
  read -r game_cpu pulse_cpu < <(measure "$game_pid" "$pulse_pid")
  printf '%-12s %12s %14s\n' pulseaudio "$game_cpu" "$pulse_cpu"
  stop_game
fi
