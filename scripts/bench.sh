#!/usr/bin/env bash
# Builds the benchmarks, runs them and prints one table: every figure of
# pelnora next to a baseline measured in the same run; writes summary.tsv,
# one line per target with its verdict.
#
#   scripts/bench.sh            the full run (about an hour on 2 cores)
#   scripts/bench.sh --quick    fewer windows, shorter minutes: checks that it all works
#
# Run from anywhere, as root on Debian 12 like the other commands: it first
# runs scripts/install-deps.sh (idempotent), so it works on a fresh clone.
# Native figures: Google Benchmark on the in-memory desktop (build/bench,
# Release, no sanitizers). Wine figures: bench/win/pelbench.exe drives
# pelnora.exe and the baselines in a private harness session (unmanaged
# windows, one 1280x800 monitor). Raw results, table.txt, table.md and
# summary.tsv go to build/bench-results/<UTC date and time>/.
#
# Latency and burst are taken in runs, each measuring every program side by
# side, twice: half the windows in an order that rotates from run to run,
# the other half in the reverse order, so a slow spell or a warm cache
# favours no program. A run that starts with a 1-minute load average above
# 1.0 is marked loaded and not counted, and runs go on until 3 are counted
# (at most 6, or 4 with --quick). Before each run the script waits for the
# load to fall.
#
# Builds of the tree that leave out required work show what it costs:
# pelnora_without_editor.exe (no editor window made at start) beside the
# footprint, pelnora_without_tick_work.exe (the always-mode tick stops after
# the three switches) beside the always mode, pelnora_ideal_work.exe (no tray
# icon, no editor, and only the ideal baseline's tests on a create event)
# beside the latency and the burst.
#
# Environment:
#   PELNORA_BENCH_EXE=<path>        measures that pelnora.exe instead of the tree's
#   PELNORA_BENCH_ONLY="<parts>"    runs only these of: native latency burst
#                                   footprint always flood breakdown (default: all);
#                                   the table then shows the others as missing
#   PELNORA_BENCH_QUIET_WAIT=<s>    longest wait for the load before a run
#                                   (default 300; 30 with --quick)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

quick=0
[ "${1:-}" = "--quick" ] && quick=1
if ((quick)); then
  lat_count=20 burst_count=100 max_runs=4 foot_bursts=6 tray_bursts=6 always_s=5 flood_s=5 reps=3
  quiet_wait="${PELNORA_BENCH_QUIET_WAIT:-30}"
else
  lat_count=100 burst_count=500 max_runs=6 foot_bursts=25 tray_bursts=10 always_s=300 flood_s=15 reps=10
  quiet_wait="${PELNORA_BENCH_QUIET_WAIT:-300}"
fi
min_runs=3
load_limit=1.0

stamp="$(date -u +%Y-%m-%dT%H%M%SZ)"
out="$root/build/bench-results/$stamp"
mkdir -p "$out"
note() { echo "bench: $*" >&2; }
only="${PELNORA_BENCH_ONLY:-}"
want() { [ -z "$only" ] || [[ " $only " == *" $1 "* ]]; }

# --- Dependencies and builds -------------------------------------------------
note "dependencies (scripts/install-deps.sh)"
bash "$root/scripts/install-deps.sh" >&2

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

commit="$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
git -C "$root" diff --quiet HEAD 2>/dev/null || commit="$commit+changes"
{
  echo "commit=$commit"
  echo "cores=$(nproc)"
  echo "load_limit=$load_limit"
  echo "quick=$quick"
  echo "only=${only:-all}"
} >"$out/meta.txt"

# --- Native -----------------------------------------------------------------
if want native; then
  note "native: per-event cost ($reps repetitions)"
  "$root/build/bench/bench/watcher_bench" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
    --benchmark_out="$out/native.json" --benchmark_out_format=json >"$out/native.txt" 2>&1
fi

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
cp "$wb/bench/pelbench.exe" "$wb/bench/baseline_maximizer.exe" "$wb/bench/baseline_ideal.exe" \
  "$wb/bench/baseline_tray.exe" "$wb/bench/baseline_tray_platform.exe" "$wb/bench/identity_cost.exe" \
  "$wb/bench/pelnora_without_editor.exe" "$wb/bench/pelnora_without_tick_work.exe" \
  "$wb/bench/pelnora_ideal_work.exe" "$dir/"
win='C:\Program Files\pelbench'
pelbench="$win\\pelbench.exe"
# ideal: pelnora's hook and call form with nothing else; hook: the bare hook.
declare -A exe=([pelnora]="$win\\pelnora.exe" [ideal]="$win\\baseline_ideal.exe"
  [hook]="$win\\baseline_maximizer.exe" [tray]="$win\\baseline_tray.exe"
  [tray-platform]="$win\\baseline_tray_platform.exe"
  [without-editor]="$win\\pelnora_without_editor.exe"
  [without-tick-work]="$win\\pelnora_without_tick_work.exe"
  [ideal-work]="$win\\pelnora_ideal_work.exe")
declare -A ready=([pelnora]=TmainForm [ideal]=PelbenchIdealMaximizer [hook]=PelbenchBaselineMaximizer
  [tray]=PelbenchBaselineTray [tray-platform]=PelbenchBaselineTray [without-editor]=TmainForm
  [without-tick-work]=TmainForm [ideal-work]=TmainForm)

# Every start of pelnora begins from the default settings.
fresh_settings() { rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Quorvane/pelnora/pelnora.xml; }

# run NAME KIND COMMAND ARGS...: one pelbench run, its output kept in NAME.txt.
run() {
  local name="$1" kind="$2" command="$3"
  shift 3
  fresh_settings
  if ! timeout 1800 wine "$pelbench" "$command" "${exe[$kind]}" "${ready[$kind]}" "$@" \
      </dev/null >"$out/$name.txt" 2>"$out/$name.err"; then
    note "$name failed (see $out/$name.err)"
  fi
}

load1() { cut -d' ' -f1 /proc/loadavg; }
above_limit() { awk -v l="$1" -v m="$load_limit" 'BEGIN { exit !(l > m) }'; }

# Waits up to quiet_wait seconds for the load to fall to the limit, then
# records the load the run starts with in NAME.load.
start_run() {
  local name="$1" end=$((SECONDS + quiet_wait)) load
  while above_limit "$(load1)" && ((SECONDS < end)); do sleep 5; done
  load="$(load1)"
  { echo "load=$load"; if above_limit "$load"; then echo "loaded=1"; else echo "loaded=0"; fi; } \
    >"$out/$name.load"
  above_limit "$load" && note "$name starts with load $load: marked loaded, not counted"
  return 0
}

# runs KIND-LIST WHAT COMMAND COUNT: runs until min_runs are counted. Each
# run measures every program twice with COUNT/2 windows: in an order that
# rotates from run to run (WHAT-KIND-I.txt), then in the reverse order
# (WHAT-KIND-I-b.txt).
runs() {
  local kinds=($1) what="$2" command="$3" half=$(($4 / 2)) counted=0 i=0 k n
  n=${#kinds[@]}
  while ((counted < min_runs && i < max_runs)); do
    i=$((i + 1))
    start_run "$what-$i"
    for ((k = 0; k < n; k++)); do
      local kind="${kinds[$(((k + i - 1) % n))]}"
      run "$what-$kind-$i" "$kind" "$command" "$half"
    done
    for ((k = n - 1; k >= 0; k--)); do
      local kind="${kinds[$(((k + i - 1) % n))]}"
      run "$what-$kind-$i-b" "$kind" "$command" "$half"
    done
    grep -q '^loaded=0' "$out/$what-$i.load" && counted=$((counted + 1))
    note "$what run $i done ($counted counted)"
  done
}

if want latency; then
  note "latency: $lat_count windows per program and run"
  # With pelnora's build that does only the ideal baseline's work: how much
  # of the difference is required work.
  runs "ideal pelnora hook ideal-work" latency latency "$lat_count"
fi

if want burst; then
  note "burst: $burst_count windows per program and run"
  runs "ideal pelnora hook ideal-work" burst burst "$burst_count"
fi

if want footprint; then
  note "footprint: $foot_bursts bursts of $burst_count windows (the trays $tray_bursts)"
  run footprint-pelnora pelnora footprint "$foot_bursts" "$burst_count"
  run footprint-tray tray footprint "$tray_bursts" "$burst_count"
  run footprint-tray-platform tray-platform footprint "$tray_bursts" "$burst_count"
  # The tree's own build without the editor window: what the editor costs.
  run footprint-without-editor without-editor footprint "$tray_bursts" "$burst_count"
fi

if want always; then
  note "always mode: twice $always_s s"
  run always-pelnora pelnora always "$always_s"
  # The tree's own build whose tick stops after the three switches: what the
  # tick's tests and move cost.
  run always-without-tick-work without-tick-work always "$always_s"
fi

if want flood; then
  note "late windows: 1000 hidden windows waiting, $flood_s s of ticks"
  run flood-pelnora pelnora flood 1000 "$flood_s"
fi

if want breakdown; then
  note "where the time goes: each step of the qualification, timed inside one process"
  timeout 300 wine "$win\\identity_cost.exe" 200 </dev/null >"$out/identity-cost.txt" 2>&1 || true
fi

# --- Table ------------------------------------------------------------------
{
  echo "pelnora benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $commit, $(nproc) cores, load at the end $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "command: ${PELNORA_BENCH_EXE:+PELNORA_BENCH_EXE=$PELNORA_BENCH_EXE }${only:+PELNORA_BENCH_ONLY=\"$only\" }scripts/bench.sh${1:+ $1}; raw results: build/bench-results/$stamp/"
  echo
  python3 "$root/bench/report.py" "$out" --summary "$out/summary.tsv"
} | tee "$out/table.txt"
python3 "$root/bench/report.py" "$out" --markdown >"$out/table.md" 2>/dev/null
echo
echo "summary ($out/summary.tsv):"
column -t -s $'\t' "$out/summary.tsv" 2>/dev/null || cat "$out/summary.tsv"
