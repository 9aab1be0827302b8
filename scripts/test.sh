#!/usr/bin/env bash
# Builds everything and runs every test, on Debian 12 as root:
#   scripts/test.sh
# 1. scripts/install-deps.sh and scripts/build.sh all;
# 2. the native build's tests;
# 3. a short bounded fuzz run (fuzz/run.sh) of the settings file and of the
#    rules, the wildcard matcher and the decision log's escaping;
# 4. the windows build's tests (unit and end-to-end) under Wine, in a harness
#    session (private displays and Wine prefixes, see tests/harness/session)
#    that is torn down however the run ends.
# 5. the release package (scripts/package.sh, with its checks) and the same
#    package made again in a second tree, which must give the same bytes
#    (scripts/check-reproducible.sh); it counts as a test.
# Exit status 0 only if both builds built and every test passed. Logs go to
# build/test-logs/, screenshots of the end-to-end tests to
# build/windows/tests/e2e/artifacts/.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root" || exit 1
started=$SECONDS
logs="$root/build/test-logs"
jobs="$(nproc)"

step() { printf '\n=== %s\n' "$*"; }

step "dependencies"
bash scripts/install-deps.sh || { echo "test.sh: installing the dependencies failed" >&2; exit 1; }
step "build (native and windows)"
bash scripts/build.sh all || { echo "test.sh: the build failed" >&2; exit 1; }
mkdir -p "$logs"

step "native tests"
ctest --test-dir build/native --output-on-failure --no-tests=error -j "$jobs" 2>&1 | tee "$logs/native.log"
native_rc=${PIPESTATUS[0]}

step "fuzzing: the settings file, the rules (bounded)"
bash fuzz/run.sh "${PELNORA_FUZZ_SECONDS:-30}" >"$logs/fuzz.log" 2>&1
fuzz_rc=$?
grep -E '^===|^(Done|#[0-9]+ +DONE)|SUMMARY|ERROR|invariant broken' "$logs/fuzz.log" | tail -8
echo "fuzz exit status $fuzz_rc (log: $logs/fuzz.log)"

step "windows tests under Wine"
session_rc=0
session_env="$(tests/harness/session start)" || session_rc=$?
windows_rc=1
if ((session_rc == 0)); then
  eval "$session_env"
  # shellcheck disable=SC2064
  trap "tests/harness/session stop '$PELNORA_SESSION'" EXIT
  trap 'exit 130' INT TERM
  ctest --test-dir build/windows --output-on-failure --no-tests=error -j "$jobs" --timeout 300 2>&1 |
    tee "$logs/windows.log"
  windows_rc=${PIPESTATUS[0]}
  tests/harness/session stop "$PELNORA_SESSION"
  trap - EXIT INT TERM
else
  echo "test.sh: the Wine test session did not start" >&2
fi

step "release package, and again in a second tree"
{ bash scripts/package.sh && bash scripts/check-reproducible.sh; } >"$logs/package.log" 2>&1
package_rc=$?
grep -E '^(FAIL|package:|second tree:|reproducible|NOT reproducible)' "$logs/package.log"
echo "package exit status $package_rc (log: $logs/package.log)"

step "summary"
summarize() {
  local name="$1" log="$2" rc="$3"
  echo "$name:"
  if [ -f "$log" ]; then
    grep -E 'tests passed|tests failed out of|Total Test time|No tests were found|Errors while running CTest' "$log" |
      sed 's/^/  /'
    sed -n '/The following tests FAILED:/,/^Errors while running/p' "$log" | sed 's/^/  /'
  fi
  echo "  exit status $rc"
}
summarize "native" "$logs/native.log" "$native_rc"
summarize "windows (Wine)" "$logs/windows.log" "$windows_rc"
echo "fuzz: exit status $fuzz_rc"
echo "package: exit status $package_rc"
artifacts="$root/build/windows/tests/e2e/artifacts"
[ -d "$artifacts" ] && echo "screenshots: $artifacts"
echo "whole run: $((SECONDS - started)) s"

((native_rc == 0 && fuzz_rc == 0 && windows_rc == 0 && package_rc == 0)) || exit 1
