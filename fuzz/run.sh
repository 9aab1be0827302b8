#!/usr/bin/env bash
# Builds the settings-file fuzz target with clang and runs it for a bounded
# time (default 60 s). Findings land in build/fuzz/findings.
#   fuzz/run.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
out="$root/build/fuzz"

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j2

# The corpus grows across runs; the seeds start it.
mkdir -p "$out/corpus" "$out/findings"
cp -n "$root"/fuzz/seeds/* "$out/corpus/" 2>/dev/null || true
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$out/settings_fuzzer" "$out/corpus" \
  -dict="$root/fuzz/xml.dict" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/findings/" -print_final_stats=1 "$@"
