#!/usr/bin/env bash
# Counts pelnora's Wine server requests (not part of the test command):
#   scripts/count-requests.sh [EXE ...]
# For each pelnora.exe (default: build/bench-windows/app/pelnora.exe, which
# scripts/bench.sh builds), in one harness session (group bench, the
# programs under C:\Program Files\pelbench\): pelbench latency runs of 20 and
# 140 windows under strace, twice, and an always-mode run of 10 s. Prints
# the requests per maximized window ((140-run - 20-run) / 120, so start-up
# drops out), the requests by code per window, and the always run's bursts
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
import subprocess, sys, collections
out, i = sys.argv[1], sys.argv[2]
def counts(name):
    text = subprocess.run([sys.executable, "scripts/count_requests.py", f"{out}/{name}.trace"],
                          capture_output=True, text=True).stdout
    kv = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
    return {k: int(v) for k, v in kv.items() if k != "program_pid"}
per_code = collections.Counter()
for r in (1, 2):
    small, large = counts(f"exe{i}-latency20-{r}"), counts(f"exe{i}-latency140-{r}")
    print(f"round {r}: {(large['requests'] - small['requests']) / 120:.2f} requests per window "
          f"(20 windows: {small['requests']}, 140: {large['requests']})")
    for k in set(small) | set(large):
        if k.startswith("code_"):
            per_code[k] += (large.get(k, 0) - small.get(k, 0)) / 240
print("per window by code (both rounds): " +
      ", ".join(f"{k[5:]}: {v:.1f}" for k, v in sorted(per_code.items(), key=lambda kv: -kv[1]) if abs(v) >= 0.05))
PY
  (cd "$root" && python3 scripts/count_requests.py "$out/exe$i-always.trace" --bursts)
done
echo "traces: $out"
