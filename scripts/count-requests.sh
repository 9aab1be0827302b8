#!/usr/bin/env bash
# Counts pelnora's Wine server requests (not part of the test command):
#   scripts/count-requests.sh [EXE ...]
# For each pelnora.exe (default: build/bench-windows/app/pelnora.exe, which
# scripts/bench.sh builds), in one harness session (group bench, the
# programs under C:\Program Files\pelbench\): pelbench latency runs of 20 and
# 140 windows under strace, twice, and an always-mode run of 10 s. Prints
# the requests per maximized window ((140-run - 20-run) / 120, so start-up
# drops out), the requests by name per window (bench/wine_requests.py reads
# the traces), and the always run's bursts
# (requests 100 ms apart): an idle tick and an always-mode tick are bursts
# of their own. Traces are kept in build/request-counts/<UTC time>/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
command -v strace >/dev/null || { echo "count-requests: strace is needed (apt-get install strace)" >&2; exit 1; }
wb="$root/build/bench-windows"
[ -f "$wb/bench/pelbench.exe" ] || { echo "count-requests: run scripts/bench.sh once to build $wb" >&2; exit 1; }
exes=("$@")
((${#exes[@]})) || exes=("$wb/app/pelnora.exe")
out="$root/build/request-counts/$(date -u +%Y-%m-%dT%H%M%SZ)"
mkdir -p "$out"

eval "$("$root/tests/harness/session" start)"
trap '"$root/tests/harness/session" stop "$PELNORA_SESSION" 2>/dev/null || true' EXIT
eval "$("$root/tests/harness/session" env bench)"
dir="$WINEPREFIX/drive_c/Program Files/pelbench"
mkdir -p "$dir"
cp "$wb/bench/pelbench.exe" "$dir/"
win='C:\Program Files\pelbench'

trace() {  # trace NAME ARGS...: one pelbench run under strace
  local name="$1"
  shift
  rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Quorvane/pelnora/pelnora.xml
  strace -f --seccomp-bpf -ttt -y -s 4 -xx -e trace=write,writev,execve,clone,clone3 \
    -o "$out/$name.trace" wine "$win\\pelbench.exe" "$@" </dev/null >"$out/$name.out" 2>&1 || true
}

i=0
for exe in "${exes[@]}"; do
  i=$((i + 1))
  cp "$exe" "$dir/pelnora.exe"
  for round in 1 2; do
    for n in 20 140; do trace "exe$i-latency$n-$round" latency "$win\\pelnora.exe" TmainForm "$n"; done
  done
  trace "exe$i-always" always "$win\\pelnora.exe" TmainForm 10
  echo "== $exe"
  python3 - "$out" "$i" <<'PY'
import collections, subprocess, sys
out, i = sys.argv[1], sys.argv[2]
def run(name, mode):
    return subprocess.run([sys.executable, "bench/wine_requests.py", f"{out}/{name}.trace", mode],
                          capture_output=True, text=True, check=True).stdout.splitlines()
def counts(name):
    lines = run(name, "total")
    by_name = collections.Counter({l.split()[1]: int(l.split()[0]) for l in lines[1:] if l.strip()})
    return int(lines[0]), by_name
per_name = collections.Counter()
for r in (1, 2):
    (small, s_names), (large, l_names) = counts(f"exe{i}-latency20-{r}"), counts(f"exe{i}-latency140-{r}")
    print(f"round {r}: {(large - small) / 120:.2f} requests per window (20 windows: {small}, 140: {large})")
    for k in set(s_names) | set(l_names):
        per_name[k] += (l_names[k] - s_names[k]) / 240
print("per window by request (both rounds): " +
      ", ".join(f"{k} {v:.1f}" for k, v in per_name.most_common() if abs(v) >= 0.05))
sizes = collections.Counter(int(l.split()[1]) for l in run(f"exe{i}-always", "bursts") if l.strip())
print("always run, bursts 100 ms apart (count x requests): " +
      ", ".join(f"{n}x{s}" for s, n in sorted(sizes.items())))
PY
done
echo "traces: $out"
