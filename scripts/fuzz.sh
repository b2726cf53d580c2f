#!/usr/bin/env bash
# Builds the property-list reader's libFuzzer target (clang, ASan+UBSan) and
# runs it on a copy of the project's corpus; new finds land in build/fuzz.
#   scripts/fuzz.sh [RUNS_PER_JOB [JOBS]]      default: 2,500,000 runs x 4 jobs
#   scripts/fuzz.sh --minimize                 merges build/fuzz/corpus into fuzz/corpus/minimized
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target tonrix-plist-fuzz
fuzzer=build/fuzz/bin/tonrix-plist-fuzz
work=build/fuzz/corpus
mkdir -p "$work" build/fuzz/artifacts

if [[ "${1:-}" == "--minimize" ]]; then
  rm -rf fuzz/corpus/minimized.new && mkdir -p fuzz/corpus/minimized.new
  "$fuzzer" -merge=1 -max_len="${FUZZ_MAX_LEN:-8192}" -dict=fuzz/plist.dict fuzz/corpus/minimized.new \
    fuzz/corpus/minimized "$work" fuzz/corpus/seed
  rm -rf fuzz/corpus/minimized && mv fuzz/corpus/minimized.new fuzz/corpus/minimized
  du -sh fuzz/corpus/minimized
  exit 0
fi

runs=${1:-2500000}
jobs=${2:-4}
root=$(pwd)
# Each job runs $runs inputs, starting from the seeds and the minimized
# corpus; the jobs' logs (fuzz-N.log) stay in build/fuzz.
cd build/fuzz
"$root/$fuzzer" -runs="$runs" -jobs="$jobs" -workers="$jobs" -max_len="${FUZZ_MAX_LEN:-8192}" -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/fuzz/plist.dict" -artifact_prefix="$root/build/fuzz/artifacts/" -print_final_stats=1 \
  "$root/$work" "$root/fuzz/corpus/minimized" "$root/fuzz/corpus/seed"
grep -h -E 'stat::number_of_executed_units|ERROR|SUMMARY' fuzz-*.log || true
