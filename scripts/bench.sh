#!/usr/bin/env bash
# Builds the benchmarks, runs them and prints one table: every figure of
# pelnora next to a baseline measured in the same run.
#
#   scripts/bench.sh            the full run (about 15 minutes)
#   scripts/bench.sh --quick    fewer windows, shorter minutes: checks that it all works
#
# Native figures: Google Benchmark on the in-memory desktop (build/bench,
# Release, no sanitizers). Wine figures: bench/win/pelbench.exe drives
# pelnora.exe and the baselines in a private harness session (unmanaged
# windows, one 1280x800 monitor). Raw results and the table go to
# build/bench-results/<UTC date and time>/.
# PELNORA_BENCH_EXE=<path> measures that pelnora.exe instead of the tree's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

quick=0
[ "${1:-}" = "--quick" ] && quick=1
if ((quick)); then
  lat_blocks=2 lat_per_block=10 burst_count=100 burst_runs=1 foot_bursts=3 always_s=5 reps=3
else
  lat_blocks=8 lat_per_block=25 burst_count=500 burst_runs=3 foot_bursts=10 always_s=60 reps=10
fi

stamp="$(date -u +%Y-%m-%dT%H%M%SZ)"
out="$root/build/bench-results/$stamp"
mkdir -p "$out"
note() { echo "bench: $*" >&2; }

# --- Builds -----------------------------------------------------------------
note "building the native benchmarks (build/bench, Release)"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPELNORA_SANITIZE=OFF -DPELNORA_TESTS=OFF -DPELNORA_BENCH=ON >/dev/null
cmake --build "$root/build/bench" -j2 >"$out/build-native.log" 2>&1 ||
  { tail -30 "$out/build-native.log" >&2; exit 1; }

note "building pelnora.exe and the Wine benchmarks (build/bench-windows, Release)"
export PELNORA_MINGW_DEPS="${PELNORA_DEPS:-$root/build/deps}/mingw"
cmake -S "$root" -B "$root/build/bench-windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DPELNORA_TESTS=OFF -DPELNORA_BENCH=ON >/dev/null
cmake --build "$root/build/bench-windows" -j2 >"$out/build-windows.log" 2>&1 ||
  { tail -30 "$out/build-windows.log" >&2; exit 1; }
wb="$root/build/bench-windows"
pelnora_exe="${PELNORA_BENCH_EXE:-$wb/app/pelnora.exe}"

# --- Native -----------------------------------------------------------------
note "native: per-event cost ($reps repetitions)"
"$root/build/bench/bench/watcher_bench" --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
  --benchmark_out="$out/native.json" --benchmark_out_format=json >"$out/native.txt" 2>&1

# --- Sizes ------------------------------------------------------------------
# Both as the Release build links them: static and stripped.
{
  echo "pelnora_bytes=$(stat -c %s "$pelnora_exe")"
  echo "tray_bytes=$(stat -c %s "$wb/bench/baseline_tray.exe")"
} >"$out/sizes.txt"

# --- Wine -------------------------------------------------------------------
note "starting a Wine harness session"
eval "$("$root/tests/harness/session" start)"
trap '"$root/tests/harness/session" stop "$PELNORA_SESSION" 2>/dev/null || true' EXIT
eval "$("$root/tests/harness/session" env bench)"

# Installed where programs are installed, so the identity look-up walks an
# ordinary path.
dir="$WINEPREFIX/drive_c/Program Files/pelbench"
mkdir -p "$dir"
cp "$pelnora_exe" "$dir/pelnora.exe"
cp "$wb/bench/pelbench.exe" "$wb/bench/baseline_maximizer.exe" "$wb/bench/baseline_tray.exe" \
  "$wb/bench/baseline_tray_platform.exe" "$wb/bench/identity_cost.exe" "$dir/"
win='C:\Program Files\pelbench'
pelbench="$win\\pelbench.exe"
declare -A exe=([pelnora]="$win\\pelnora.exe" [baseline]="$win\\baseline_maximizer.exe"
  [tray]="$win\\baseline_tray.exe" [tray-platform]="$win\\baseline_tray_platform.exe")
declare -A ready=([pelnora]=TmainForm [baseline]=PelbenchBaselineMaximizer [tray]=PelbenchBaselineTray
  [tray-platform]=PelbenchBaselineTray)

# Every start of pelnora begins from the default settings.
fresh_settings() { rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Quorvane/pelnora/pelnora.xml; }

# run NAME KIND COMMAND ARGS...: one pelbench run, its output kept in NAME.txt.
run() {
  local name="$1" kind="$2" command="$3"
  shift 3
  fresh_settings
  if ! timeout 1200 wine "$pelbench" "$command" "${exe[$kind]}" "${ready[$kind]}" "$@" \
      </dev/null >"$out/$name.txt" 2>"$out/$name.err"; then
    note "$name failed (see $out/$name.err)"
  fi
}

# Alternating blocks, so that both sides share whatever else the machine does.
note "latency: $((lat_blocks * lat_per_block)) windows each, in $lat_blocks alternating blocks"
for ((i = 1; i <= lat_blocks; i++)); do
  run "latency-baseline-$i" baseline latency "$lat_per_block"
  run "latency-pelnora-$i" pelnora latency "$lat_per_block"
done

note "burst: $burst_count windows, $burst_runs alternating runs"
for ((i = 1; i <= burst_runs; i++)); do
  run "burst-baseline-$i" baseline burst "$burst_count"
  run "burst-pelnora-$i" pelnora burst "$burst_count"
done

note "footprint: $foot_bursts bursts of $burst_count windows"
run footprint-pelnora pelnora footprint "$foot_bursts" "$burst_count"
run footprint-tray tray footprint "$foot_bursts" "$burst_count"
run footprint-tray-platform tray-platform footprint "$foot_bursts" "$burst_count"

note "always mode: twice $always_s s"
run always-pelnora pelnora always "$always_s"

note "where the time goes: each step of the qualification, timed inside one process"
timeout 300 wine "$win\\identity_cost.exe" 200 </dev/null >"$out/identity-cost.txt" 2>&1 || true

# --- Table ------------------------------------------------------------------
{
  echo "pelnora benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "command: ${PELNORA_BENCH_EXE:+PELNORA_BENCH_EXE=$PELNORA_BENCH_EXE }scripts/bench.sh${1:+ $1}; raw results: build/bench-results/$stamp/"
  echo
  python3 "$root/bench/report.py" "$out"
} | tee "$out/table.txt"
python3 "$root/bench/report.py" "$out" --markdown >"$out/table.md" 2>/dev/null
