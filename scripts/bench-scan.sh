#!/usr/bin/env bash
# The music-folder scan on trees of 10,000 and 50,000 small tagged files
# (200 seed files made with ffmpeg, copied under many names), beside the
# floor measured in the same run (walking the tree and reading the first
# 64 KiB of every file) and a minimal scanner (a plain walk and TagLib's tags
# and length of every file on 8 threads, the reference the first scan is
# held to), an unchanged rescan, and TagLib's tag reading beside FFmpeg's. Warm cache: every figure is the fastest of RUNS (default 3) runs.
#   scripts/bench-scan.sh [BUILD_DIR]     (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
runs="${RUNS:-3}"
data="$build/bench-scan"
bench="$build/bin/tonrix-scan-bench"
cmake --build "$build" --target tonrix-scan-bench >/dev/null
mkdir -p "$data/seeds"

# Seeds: four formats, distinct tags, a second or two of tone each.
if [ "$(ls "$data/seeds" | wc -l)" -lt 200 ]; then
  for i in $(seq 0 199); do
    case $((i % 4)) in
      0) ext=mp3; codec=(-c:a libmp3lame -b:a 32k) ;;
      1) ext=m4a; codec=(-c:a aac -b:a 32k) ;;
      2) ext=flac; codec=(-c:a flac -ar 8000) ;;
      3) ext=ogg; codec=(-c:a libvorbis -q:a 0) ;;
    esac
    echo "-loglevel error -y -f lavfi -i sine=frequency=$((200 + i)):duration=$((1 + i % 2)) -ac 1 ${codec[*]} \
-metadata title=Seed_$i -metadata artist=Artist_$((i % 37)) -metadata album=Album_$((i % 53)) \
-metadata genre=Genre_$((i % 7)) -metadata date=$((1960 + i % 60)) $data/seeds/seed-$i.$ext"
  done | xargs -P 8 -L 1 ffmpeg
fi

fastest() { # the line of the fastest of $runs runs
  for _ in $(seq "$runs"); do "$@"; done |
    awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "seconds") s = kv[2] } print s, $0 }' |
    sort -n | head -1 | cut -d' ' -f2-
}

for n in 10000 50000; do
  tree="$data/tree-$n"
  [ -d "$tree" ] || "$bench" tree "$data/seeds" "$tree" "$n"
  library="$data/library-$n.xml"
  echo "== $n files"
  echo "floor:        $(fastest "$bench" floor "$tree")"
  minimal=$(fastest "$bench" minimal "$tree")
  echo "minimal:      $minimal"
  first=$(for _ in $(seq "$runs"); do rm -f "$library"; "$bench" scan "$tree" "$library"; done |
    awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "seconds") s = kv[2] } print s, $0 }' |
    sort -n | head -1 | cut -d' ' -f2-)
  echo "first scan:   $first"
  echo "first scan / minimal: $(printf '%s\n%s\n' "$first" "$minimal" |
    awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "seconds") s[NR] = kv[2] } }
         END { printf "%.2f", s[1] / s[2] }')"
  echo "rescan:       $(fastest "$bench" scan "$tree" "$library")"
  for reader in taglib ffmpeg ffmpeg-info; do
    echo "tags $reader: $(fastest "$bench" tags "$tree" "$reader")"
  done
done
