#!/usr/bin/env bash
# Benchmarks the property-list reader on generated libraries of 10,000, 50,000
# and 150,000 tracks (made by tools/generate-library.py into
# build/plist-data) against the floor (read + memchr over every '<') and
# libplist, each measurement in a fresh process with a warm cache. The modes
# take turns, REPEAT rounds, so that a busy machine slows them alike; the
# table shows the medians.
#   scripts/bench-plist.sh [REPEAT]        (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
repeat=${1:-5}
build=build/bench-plist
data=build/plist-data

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTONRIX_PLIST_ONLY=ON -DTONRIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tonrix-plist-bench >/dev/null
bench=$build/bin/tonrix-plist-bench
mkdir -p "$data"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }

printf '%-8s %9s %-9s %8s %7s %10s %10s %10s %9s %9s\n' tracks "file MB" mode seconds "×floor" "tree MB" "peak MB" "rss MB" "tree/file" "peak/file"
for tracks in 10000 50000 150000; do
  file=$data/library-$tracks.xml
  [[ -f $file ]] || tools/generate-library.py "$tracks" "$file" --seed 1
  size=$(stat -c %s "$file")
  cat "$file" >/dev/null  # warm the page cache
  results=$(mktemp)
  for ((i = 0; i < repeat; i++)); do
    for mode in floor ours libplist; do
      "$bench" "$file" "$mode" 2>/dev/null >>"$results" || true
    done
  done
  floor=$(grep 'mode=floor ' "$results" | field seconds | median)
  for mode in floor ours libplist; do
    lines=$(grep "mode=$mode " "$results" || true)
    if [[ -z $lines ]]; then
      printf '%-8s %9s %-9s (not available)\n' "$tracks" "" "$mode"
      continue
    fi
    awk -v t="$tracks" -v s="$size" -v m="$mode" -v f="$floor" \
      -v sec="$(field seconds <<<"$lines" | median)" -v tr="$(field tree <<<"$lines" | median)" \
      -v pk="$(field peak <<<"$lines" | median)" -v rs="$(field rss <<<"$lines" | median)" 'BEGIN {
      mb = 1048576
      printf "%-8s %9.1f %-9s %8.3f %7.2f %10.1f %10.1f %10.1f %9.2f %9.2f\n", t, s / mb, m, sec, sec / f, tr / mb, pk / mb, rs / mb, tr / s, pk / s }'
  done
  rm -f "$results"
done
