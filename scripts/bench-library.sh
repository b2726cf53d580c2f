#!/usr/bin/env bash
# Times the whole library load (reader, tree, tracks, playlists and answer
# lists) on generated libraries of 10,000, 50,000 and 150,000 tracks, beside
# the reader's floor (the file read and every '<' found), and prints a table.
#   scripts/bench-library.sh [BUILD_DIR]     (default build/default)
# RUNS (default 5) measurements per figure, each in a fresh process with a
# warm cache; the fastest run counts, as the others only add noise.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
runs="${RUNS:-5}"
data="$build/bench-library"
mkdir -p "$data"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tonrix-library-bench tonrix-plist-bench >/dev/null

for n in 10000 50000 150000; do
  [ -f "$data/library-$n.xml" ] || tools/generate-library.py "$n" "$data/library-$n.xml"
done

# The fastest of $runs runs of a command: its whole output line.
fastest() {
  for _ in $(seq "$runs"); do "$@"; done |
    awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "seconds") s = kv[2] } print s, $0 }' |
    sort -n | head -1 | cut -d' ' -f2-
}
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }

# rss: resident memory once loaded; added: the same less what the process
# held before the read (its code and libraries).
printf '%-8s %9s %8s %8s %8s %8s %8s %8s %8s %8s %8s %9s\n' \
  tracks file_MB floor_s read_s model_s load_s load/flr tree_MB model_MB rss_MB rss/file added/file
for n in 10000 50000 150000; do
  file="$data/library-$n.xml"
  bytes=$(stat -c %s "$file")
  floor=$(fastest "$build/bin/tonrix-plist-bench" "$file" floor)
  load=$(fastest "$build/bin/tonrix-library-bench" "$file")
  awk -v n="$n" -v bytes="$bytes" -v floor="$(field "$floor" seconds)" \
      -v read="$(field "$load" read)" -v model="$(field "$load" model)" \
      -v total="$(field "$load" seconds)" -v tree="$(field "$load" tree)" \
      -v modelbytes="$(field "$load" modelbytes)" -v rss="$(field "$load" rss)" \
      -v baseline="$(field "$load" baseline)" 'BEGIN {
    mb = 1048576
    printf "%-8d %9.1f %8.3f %8.3f %8.3f %8.3f %8.2f %8.1f %8.1f %8.1f %8.2f %9.2f\n",
      n, bytes / mb, floor, read, model, total, total / floor, tree / mb, modelbytes / mb,
      rss / mb, rss / bytes, (rss - baseline) / bytes }'
done
