#!/usr/bin/env bash
# Times the whole library load (reader, tree, tracks, playlists and answer
# lists) on generated libraries of 10,000 to 1,000,000 tracks and on one of
# 50,000 tracks in 10,000 playlists, beside the reader's floor (the file read
# and every '<' found), and prints three tables:
# - in-process figures of tonrix-library-bench (read, model, resident memory
#   once loaded), the fastest of RUNS runs;
# - whole processes: `tonrix-inspect library --no-files` against the floor's
#   process, run in pairs, medians of RUNS pairs, and the check of every
#   track's file (all missing: the libraries name another computer's music);
# - the check of every file of the 50,000-track library laid out beside it.
#   scripts/bench-library.sh [BUILD_DIR]     (default build/default)
# RUNS (default 5) measurements per figure, each in a fresh process with a
# warm cache. SIZES overrides the track counts ("10000 50000").
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
runs="${RUNS:-5}"
sizes="${SIZES:-10000 50000 150000 500000 1000000}"
data="$build/bench-library"
mkdir -p "$data"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tonrix-library-bench tonrix-plist-bench tonrix-inspect >/dev/null

# name: library-N.xml, or library-N-pP.xml for N tracks in P user playlists.
libraries=()
for n in $sizes; do
  [ -f "$data/library-$n.xml" ] || tools/generate-library.py "$n" "$data/library-$n.xml"
  libraries+=("library-$n")
done
[ -f "$data/library-50000-p10000.xml" ] ||
  tools/generate-library.py 50000 "$data/library-50000-p10000.xml" --playlists 10000
libraries+=("library-50000-p10000")

# The fastest of $runs runs of a command: its whole output line.
fastest() {
  for _ in $(seq "$runs"); do "$@"; done |
    awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "seconds") s = kv[2] } print s, $0 }' |
    sort -n | head -1 | cut -d' ' -f2-
}
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Wall seconds (to the microsecond: time's own %e has 10 ms steps, a tenth
# of a small library's load) and peak resident kilobytes of one process.
timed() {
  local start=$EPOCHREALTIME peak end
  peak=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1)
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" -v p="$peak" 'BEGIN { printf "%.6f %s\n", e - s, p }'
}

# rss: resident memory once loaded; added: the same less what the process
# held before the read (its code and libraries).
echo "In process (fastest of $runs):"
printf '%-22s %9s %8s %8s %8s %8s %8s %8s %8s %8s %8s %9s\n' \
  library file_MB floor_s read_s model_s load_s load/flr tree_MB model_MB rss_MB rss/file added/file
for name in "${libraries[@]}"; do
  file="$data/$name.xml"
  bytes=$(stat -L -c %s "$file")
  floor=$(fastest "$build/bin/tonrix-plist-bench" "$file" floor)
  load=$(fastest "$build/bin/tonrix-library-bench" "$file")
  awk -v name="$name" -v bytes="$bytes" -v floor="$(field "$floor" seconds)" \
      -v read="$(field "$load" read)" -v model="$(field "$load" model)" \
      -v total="$(field "$load" seconds)" -v tree="$(field "$load" tree)" \
      -v modelbytes="$(field "$load" modelbytes)" -v rss="$(field "$load" rss)" \
      -v baseline="$(field "$load" baseline)" 'BEGIN {
    mb = 1048576
    printf "%-22s %9.1f %8.3f %8.3f %8.3f %8.3f %8.2f %8.1f %8.1f %8.1f %8.2f %9.2f\n",
      name, bytes / mb, floor, read, model, total, total / floor, tree / mb, modelbytes / mb,
      rss / mb, rss / bytes, (rss - baseline) / bytes }'
done

echo
echo "Whole processes (medians of $runs pairs; peak = the process's peak resident memory):"
printf '%-22s %8s %8s %8s %9s %9s %8s\n' \
  library floor_s load_s load/flr peak_MB peak/file check_s
for name in "${libraries[@]}"; do
  file="$data/$name.xml"
  bytes=$(stat -L -c %s "$file")
  floors=() loads=() peaks=() checks=()
  for _ in $(seq "$runs"); do
    read -r f _ <<<"$(timed "$build/bin/tonrix-plist-bench" "$file" floor)"
    read -r l p <<<"$(timed "$build/bin/tonrix-inspect" library "$file" --no-files)"
    c=$(field "$("$build/bin/tonrix-library-bench" "$file" --check)" seconds)
    floors+=("$f") loads+=("$l") peaks+=("$p") checks+=("$c")
  done
  floor=$(printf '%s\n' "${floors[@]}" | median)
  load=$(printf '%s\n' "${loads[@]}" | median)
  peak=$(printf '%s\n' "${peaks[@]}" | median)
  check=$(printf '%s\n' "${checks[@]}" | median)
  awk -v name="$name" -v bytes="$bytes" -v floor="$floor" -v load="$load" -v peak="$peak" \
      -v check="$check" 'BEGIN {
    printf "%-22s %8.3f %8.3f %8.2f %9.1f %9.2f %8.3f\n",
      name, floor, load, load / floor, peak / 1024, peak * 1024 / bytes, check }'
done

# The check when every file is there, found below the folder beside the
# library (the costlier case: each track's path re-rooted): the 50,000-track
# library beside empty files at its tracks' places.
present="$data/present-50000"
if [ ! -f "$present/library.xml" ]; then
  mkdir -p "$present"
  [ -f "$data/library-50000.xml" ] || tools/generate-library.py 50000 "$data/library-50000.xml"
  cp "$data/library-50000.xml" "$present/library.xml"
  tools/lay-out-library-files.py "$present/library.xml" >/dev/null
fi
echo
echo "Check of every track's file, all present and re-rooted (medians of $runs):"
for threads in 0 1; do
  checks=()
  for _ in $(seq "$runs"); do
    out=$("$build/bin/tonrix-library-bench" "$present/library.xml" --check $threads)
    checks+=("$(field "$out" seconds)")
  done
  label=$([ "$threads" = 0 ] && echo "as the game runs it" || echo "one worker")
  printf '%-22s %8.3f s  (%s)\n' library-50000 "$(printf '%s\n' "${checks[@]}" | median)" "$label"
  grep -q "found=$(field "$out" items) missing=0" <<<"$out" || echo "  not all found: $out"
done
