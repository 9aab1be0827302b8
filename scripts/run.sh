#!/usr/bin/env bash
# Builds pelnora and runs it under Wine, on Debian 12 as root:
#   scripts/run.sh
# With a display ($DISPLAY answers): pelnora starts on it in its own Wine
# prefix, ~/.local/share/pelnora-wine (PELNORA_WINEPREFIX to choose another;
# made on first use, never ~/.wine), and runs until it is ended from its tray
# menu. It acts on the windows of programs started in the same prefix.
# Without a display: a private one with Wine's virtual desktop (taskbar and
# tray), pelnora, a sample window that pelnora maximizes, a screenshot whose
# path is printed, then everything ends.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=../tests/harness/lib.sh
source "$root/tests/harness/lib.sh"

exe="$root/build/windows/app/pelnora.exe"
testwin="$root/build/windows/tests/e2e/testwin.exe"

bash "$root/scripts/install-deps.sh"
if ! bash "$root/scripts/build.sh" windows pelnora testwin; then
  echo "run.sh: the windows build failed; going on with what it built" >&2
fi
missing() { echo "run.sh: $exe is missing: the windows build did not make pelnora.exe" >&2; }

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  prefix="${PELNORA_WINEPREFIX:-$HOME/.local/share/pelnora-wine}"
  harness_wine_env
  export WINEPREFIX="$prefix"
  unset TMPDIR
  if [ ! -f "$prefix/system.reg" ]; then
    echo "run.sh: making the Wine prefix $prefix"
    mkdir -p "$(dirname "$prefix")"
    wineboot -i </dev/null >/dev/null 2>&1
    harness_prefix_fonts "$prefix" >/dev/null 2>&1
  fi
  [ -f "$exe" ] || { missing; exit 1; }
  echo "run.sh: pelnora runs in the notification area on $DISPLAY; end it from its tray menu."
  echo "run.sh: windows of programs in its prefix are maximized, e.g.:"
  echo "  WINEPREFIX=$prefix wine $testwin --title=sample"
  exec wine "$exe"
fi

# No display: the test harness's private display, prefix and tear-down.
echo "run.sh: no display; using a private one"
out="$root/build/run"
mkdir -p "$out"
rm -f "$out"/pelnora-run*.png
session_env="$("$root/tests/harness/session" start)"
eval "$session_env"
# shellcheck disable=SC2064
trap "'$root/tests/harness/session' stop '$PELNORA_SESSION' 2>/dev/null" EXIT
trap 'exit 130' INT TERM
eval "$("$root/tests/harness/session" env desktop)"
export WINEDEBUG=-all

status=0
if [ -f "$exe" ]; then
  (exec wine "$exe" </dev/null >"$out/pelnora.log" 2>&1) &
  pelnora_pid=$!
  sleep 3  # the hidden main window, the hook and the tray icon
  harness_pid_alive "$pelnora_pid" || { echo "run.sh: pelnora.exe ended at once (see $out/pelnora.log)" >&2; status=1; }
else
  missing
  echo "run.sh: showing the desktop and a sample window without it" >&2
  status=1
fi

if [ -f "$testwin" ]; then
  report="$PELNORA_SESSION/sample.report"
  (exec wine "$testwin" --title="pelnora sample window" --rect=200,150,640,400 --timeout=60 \
    --report-file="$(harness_winpath "$report")" </dev/null >/dev/null 2>&1) &
  harness_wait 150 test -f "$report" || echo "run.sh: the sample window did not appear" >&2
  sleep 2  # pelnora maximizes it
else
  echo "run.sh: $testwin is missing: no sample window" >&2
  status=1
fi

shot="$out/pelnora-run.png"
import -window root "$shot"
echo "run.sh: screenshot: $shot"
if [ -n "${pelnora_pid:-}" ] && harness_pid_alive "$pelnora_pid"; then
  # Its tray menu too: a right click on the icon at the taskbar's right end.
  xdotool mousemove 1268 790 click 3 >/dev/null 2>&1 || true
  sleep 1
  menu_shot="$out/pelnora-run-menu.png"
  import -window root "$menu_shot"
  echo "run.sh: screenshot with the tray menu: $menu_shot"
  xdotool key Escape >/dev/null 2>&1 || true
fi
exit "$status"
