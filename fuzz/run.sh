#!/usr/bin/env bash
# Builds the two fuzz targets with clang and runs them one after the other
# for a bounded time in all (default 60 s, half each): the settings file
# (settings_fuzzer), and the rules reader, the wildcard matcher and the
# decision log's escaping (rules_fuzzer). Findings land in
# build/fuzz/findings; the exit status is not 0 when either target found
# something.
#   fuzz/run.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
out="$root/build/fuzz"

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j2

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# run TARGET CORPUS DICT SECONDS [OPTIONS...]: one bounded run. Each corpus grows across
# runs; the seeds start it.
run() {
  local target="$1" corpus="$out/$2" dict="$root/fuzz/$3" time="$4"
  shift 4
  mkdir -p "$corpus" "$out/findings"
  cp -n "$root"/fuzz/seeds/* "$corpus/" 2>/dev/null || true
  echo "=== $target, $time s"
  "$out/$target" "$corpus" -dict="$dict" -max_total_time="$time" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$out/findings/$target-" -print_final_stats=1 "$@"
}
first=$((seconds / 2))
status=0
run settings_fuzzer corpus xml.dict "$first" "$@" || status=1
run rules_fuzzer corpus-rules rules.dict "$((seconds - first))" "$@" || status=1
exit "$status"
