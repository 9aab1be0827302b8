#!/usr/bin/env bash
# Takes the README's screenshots under Wine, so that they show the program as
# it is built now: the tray icon with its hint, the open tray menu, and the
# maximized-size editor.
#
#   scripts/screenshots.sh [OUT_DIR]      default: docs/images
#
# Needs the windows build (scripts/build.sh windows) and the Wine test harness
# (tests/harness); runs in a session of its own unless PELNORA_SESSION is set.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/images}"
exe="${PELNORA_EXE:-$root/build/windows/app/pelnora.exe}"
[ -f "$exe" ] || { echo "screenshots: $exe is missing; run scripts/build.sh windows" >&2; exit 1; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if [ -z "${PELNORA_SESSION:-}" ]; then
  exec "$root/tests/harness/session" run -- "$0" "$out"
fi
# A group of its own: Wine's virtual desktop with taskbar and tray, 1280x800.
eval "$("$root/tests/harness/session" env desktop-screenshots)"

work="$(mktemp -d "$PELNORA_SESSION/screenshots.XXXXXX")"
# A small remote control: finds the program's windows and sends them the
# commands that its menu and the editor's buttons send.
cat >"$work/ctl.c" <<'C'
#include <windows.h>
#include <stdlib.h>

static HWND wait_for(const wchar_t *cls, int visible) {
    for (int i = 0; i < 300; i++) {
        HWND w = FindWindowW(cls, NULL);
        if (w && (!visible || IsWindowVisible(w))) return w;
        Sleep(100);
    }
    return NULL;
}

/* ctl main ID...   ctl editor ID...   ctl gone */
int wmain(int argc, wchar_t **argv) {
    if (argc < 2) return 2;
    if (lstrcmpW(argv[1], L"gone") == 0) {
        for (int i = 0; i < 300; i++) {
            if (!FindWindowW(L"TmainForm", NULL)) return 0;
            Sleep(100);
        }
        return 1;
    }
    int editor = lstrcmpW(argv[1], L"editor") == 0;
    HWND w = wait_for(editor ? L"TMaxConfigForm" : L"TmainForm", editor);
    if (!w) return 1;
    for (int i = 2; i < argc; i++) {
        /* Posted: a command that opens the modal editor returns only when it closes. */
        PostMessageW(w, WM_COMMAND, (WPARAM)_wtoi(argv[i]), 0);
        Sleep(50);
    }
    return 0;
}
C
x86_64-w64-mingw32-gcc -municode -O2 -s -o "$work/ctl.exe" "$work/ctl.c"
# Command ids (ui/win32/CommandIds.h, ui/win32/Win32EditorWindow.h): 105 最大化サイズを
# 指定, 107 終了; in the editor 202 縦-50, 204 横-50, 207 キャンセル.
ctl() { wine "$work/ctl.exe" "$@" </dev/null >/dev/null 2>&1; }

shot() { import -window root "$1"; }
# Waits until the screen region (WxH+X+Y) differs from its state in file $2.
wait_change() {
  local i
  for ((i = 0; i < 100; i++)); do
    import -window root -crop "$1" +repage "$work/now.png"
    [ "$(compare -metric AE "$2" "$work/now.png" null: 2>&1 || true)" != 0 ] && return 0
    sleep 0.1
  done
  echo "screenshots: nothing appeared in $1" >&2
  return 1
}

# Wine's notification area sits at the right end of the taskbar.
w="${PELNORA_DESKTOP_SIZE%x*}"
h="${PELNORA_DESKTOP_SIZE#*x}"
tray="120x20+$((w - 120))+$((h - 20))"
icon_x=$((w - 11))
icon_y=$((h - 10))

xdotool mousemove $((w / 2)) $((h / 2))
import -window root -crop "$tray" +repage "$work/tray-empty.png"
(setsid wine "$exe" </dev/null >"$work/pelnora.log" 2>&1 &)
ctl main
wait_change "$tray" "$work/tray-empty.png"

# The icon with its hint: the tooltip comes after the mouse has rested on
# the icon for a moment.
xdotool mousemove "$icon_x" "$icon_y"
sleep 0.2
xdotool mousemove "$icon_x" $((icon_y + 1))
sleep 2
shot "$work/hint.png"
convert "$work/hint.png" -crop "320x90+$((w - 320))+$((h - 90))" +repage -strip "$out/tray-icon.png"

# The menu, opened by the right mouse button as the user opens it.
xdotool click 3
sleep 1
shot "$work/menu.png"
convert "$work/menu.png" -crop "360x240+$((w - 360))+$((h - 240))" +repage -strip "$out/tray-menu.png"
xdotool key Escape
xdotool mousemove $((w / 2)) $((h / 2)) click 1
sleep 0.5

# The editor, made smaller than the work area it opens on so that the
# desktop shows around it (横-50 and 縦-50).
ctl main 105
ctl editor 204 204 204 204 204 204 204 204 204 204 202 202 202 202 202 202
sleep 1
shot "$work/editor.png"
convert "$work/editor.png" -crop "820x520+0+0" +repage -strip "$out/editor.png"
ctl editor 207

ctl main 107
ctl gone
echo "screenshots: written to $out" >&2
