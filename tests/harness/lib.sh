# shellcheck shell=bash
# Shared by tests/harness/session and tests/harness/wine-run. Not run alone.
#
# A session is one folder:
#   base/                  the base Wine prefix, made once, never run again (only copied)
#   bin/desktop-keeper.exe holds each group's Wine desktop open
#   lib/libXinerama.so.1   stand-in Xinerama that reports PELNORA_XINERAMA_HEADS
#   groups/<group>/        one per test group: prefix/ (a full copy of base),
#                          tmp/ (TMPDIR: the wineserver's socket folder), env,
#                          xvfb.pid, wineserver.pid, ready, logs
#   timings.log            how long each step took
# Every process the harness starts carries PELNORA_HARNESS=<session folder> in
# its environment, so that the tear-down can prove that none is left.

harness_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
support_dir="$(cd "$harness_dir/../support" && pwd)"

harness_note() { echo "pelnora harness: $*" >&2; }
harness_die() { echo "pelnora harness: $*" >&2; exit 1; }

harness_now() { echo "${EPOCHREALTIME/,/.}"; }
harness_since() { awk -v a="$1" -v b="$(harness_now)" 'BEGIN { printf "%.2f", b - a }'; }

# Settings every Wine process of the harness runs with: no debug output, no
# Mono/Gecko install prompts, no menu entries written into the user's home.
harness_wine_env() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset WINELOADER WINESERVER
}

# A Windows path for a Unix path (Wine maps / to Z:).
harness_winpath() { local p="$1"; echo "Z:${p//\//\\}"; }

harness_is_session() { [ -f "$1/.pelnora-session" ]; }

# Waits (up to $2 tenths of a second) until the command "$3..." succeeds.
harness_wait() {
  local tenths="$1"; shift
  local i
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# Makes a session folder: stand-in libraries, the keeper, the base prefix.
harness_session_create() {
  local s="$1" t0 t
  mkdir -p "$s/lib" "$s/bin" "$s/groups" "$s/tmp/base"
  : >"$s/.pelnora-session"
  : >"$s/timings.log"

  gcc -shared -fPIC -O2 -Wall -Wl,-soname,libXinerama.so.1 \
    -o "$s/lib/libXinerama.so.1" "$support_dir/xinerama-heads.c" ||
    harness_die "cannot compile the stand-in Xinerama library (gcc)"
  x86_64-w64-mingw32-gcc-posix -municode -O2 -s -o "$s/bin/desktop-keeper.exe" \
    "$support_dir/desktop-keeper.c" ||
    harness_die "cannot compile the desktop keeper (x86_64-w64-mingw32-gcc-posix)"

  # wineboot needs no display; the user's display must not be touched.
  t0="$(harness_now)"
  if ! (unset DISPLAY WAYLAND_DISPLAY
        harness_wine_env
        export PELNORA_HARNESS="$s" WINEPREFIX="$s/base" TMPDIR="$s/tmp/base"
        wineboot -i </dev/null >"$s/wineboot.log" 2>&1 &&
          harness_prefix_fonts "$s/base" >>"$s/wineboot.log" 2>&1 &&
          wineserver -w); then
    harness_die "wineboot failed for the base prefix (see $s/wineboot.log)"
  fi
  [ -f "$s/base/system.reg" ] || harness_die "wineboot made no prefix (see $s/wineboot.log)"
  grep -q 'Noto Sans CJK JP' "$s/base/system.reg" || harness_die "the font settings did not reach the base prefix (see $s/wineboot.log)"
  t="$(harness_since "$t0")"
  echo "base prefix (wineboot -i): ${t} s" >>"$s/timings.log"
  : >"$s/ready"
}

# Fonts for the program's Japanese texts and Wine's own symbols, in the prefix
# $1 (WINEPREFIX and TMPDIR set): the UI faces fall back to Noto Sans CJK JP,
# the usual Japanese faces map onto it, and Wine's Marlett (caption buttons,
# menu check marks) goes into the prefix's Fonts folder, where this Wine
# looks for it.
harness_prefix_fonts() {
  local prefix="$1" face batch
  local nt='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
  if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ ! -e "$prefix/drive_c/windows/Fonts/marlett.ttf" ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
  fi
  # One cmd.exe for all the changes: each wine start costs about a second.
  batch="$prefix/drive_c/pelnora-fonts.bat"
  {
    printf '@echo off\r\n'
    for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "MS Sans Serif" "Segoe UI" Arial; do
      printf 'reg add "%s\\FontLink\\SystemLink" /v "%s" /t REG_MULTI_SZ /d "NotoSansCJK-Regular.ttc,Noto Sans CJK JP" /f\r\n' "$nt" "$face"
    done
    for face in "MS UI Gothic" "MS Gothic" "MS PGothic" Meiryo "Meiryo UI" "Yu Gothic" "Yu Gothic UI"; do
      printf 'reg add "%s\\FontSubstitutes" /v "%s" /d "Noto Sans CJK JP" /f\r\n' "$nt" "$face"
    done
  } >"$batch"
  wine cmd /c 'C:\pelnora-fonts.bat' </dev/null
  rm -f "$batch"
}

# The kind of a group, from its name.
#   desktop, desktop-*  Wine's virtual desktop "shell" (taskbar and tray)
#   monitors2           unmanaged X11 windows, two monitors
#   anything else       unmanaged X11 windows, one 1280x800 monitor
harness_group_mode() {
  case "$1" in
    desktop | desktop-*) echo desktop ;;
    *) echo unmanaged ;;
  esac
}
harness_default_heads() {
  case "$1" in
    monitors2) echo "0,0,1280,800;1280,0,1024,768" ;;
    *) echo "0,0,1280,800" ;;
  esac
}
# The smallest screen that holds every head: "WxH".
harness_heads_screen() {
  echo "$1" | tr ';' '\n' | awk -F, 'NF == 4 {
      if ($1 + $3 > w) w = $1 + $3; if ($2 + $4 > h) h = $2 + $4; n++ }
    END { if (n == 0) exit 1; printf "%dx%d\n", w, h }'
}

# Registry settings of a mode, appended to the copy's user.reg while no
# wineserver runs on it (the server reads the file when it starts).
harness_group_registry() {
  local mode="$1" desktop_size="$2"
  echo
  echo '[Software\\Wine\\WineDbg] 1700000000'
  echo '"ShowCrashDialog"=dword:00000000'
  echo
  if [ "$mode" = desktop ]; then
    echo '[Software\\Wine\\Explorer] 1700000000'
    echo '"Desktop"="shell"'
    echo
    echo '[Software\\Wine\\Explorer\\Desktops] 1700000000'
    echo "\"shell\"=\"$desktop_size\""
  else
    echo '[Software\\Wine\\X11 Driver] 1700000000'
    echo '"Managed"="N"'
  fi
  echo
}

harness_pid_alive() { [ -d "/proc/$1" ] && ! grep -qs '^State:.*Z' "/proc/$1/status"; }

harness_wineserver_socket() {
  local prefix="$1" tmp="$2" dev ino
  dev="$(stat -c %D "$prefix")"
  ino="$(printf '%x' "$(stat -c %i "$prefix")")"
  compgen -G "$tmp/wine-*/server-$dev-$ino/socket" >/dev/null
}

# Makes group $2 of session $1 ready unless it is: a full copy of the base
# prefix set to the group's mode, its own Xvfb, a persistent wineserver,
# warmed up, and a keeper on its desktop. Parallel callers wait on a lock;
# flock -o keeps the lock's descriptor out of the processes started here,
# which outlive the call.
harness_group_ensure() {
  local s="$1" g="$2"
  [ -f "$s/groups/$g/ready" ] && return 0
  flock -o "$s/groups/$g.lock" "$harness_dir/session" _group "$s" "$g"
}

# The locked part of harness_group_ensure.
harness_group_ensure_locked() {
  local s="$1" g="$2"
  local gd="$s/groups/$g"
  [ -f "$gd/ready" ] && return 0
  [ -e "$gd" ] && harness_die "test group '$g' was left half made in $gd (see its setup.log); stop the session and start a new one"
  harness_group_create "$s" "$g" "$gd"
}

harness_group_create() {
  local s="$1" g="$2" gd="$3"
  local mode heads screen desktop_size t0 t_copy t_x t_warm
  mode="$(harness_group_mode "$g")"
  desktop_size="${PELNORA_DESKTOP_SIZE:-1280x800}"
  heads="${PELNORA_XINERAMA_HEADS:-$(harness_default_heads "$g")}"
  if [ "$mode" = desktop ]; then
    screen="$desktop_size"
  else
    screen="$(harness_heads_screen "$heads")" || harness_die "bad PELNORA_XINERAMA_HEADS '$heads' (want x,y,w,h;x,y,w,h...)"
  fi

  mkdir -p "$gd/tmp"
  export PELNORA_HARNESS="$s"
  harness_wine_env

  # A full copy: the wineserver rewrites user.reg and system.reg in place,
  # so hard links would write through to the base and to other groups.
  t0="$(harness_now)"
  cp -a "$s/base" "$gd/prefix"
  harness_group_registry "$mode" "$desktop_size" >>"$gd/prefix/user.reg"
  t_copy="$(harness_since "$t0")"

  # The group's own X screen: groups run in parallel without sharing focus.
  t0="$(harness_now)"
  local dfile="$gd/display" xpid
  (unset LD_LIBRARY_PATH
   exec setsid Xvfb -displayfd 9 -screen 0 "${screen}x24" -extension RANDR -nolisten tcp \
     9>"$dfile" </dev/null >"$gd/xvfb.log" 2>&1) &
  xpid=$!
  echo "$xpid" >"$gd/xvfb.pid"
  harness_wait 100 test -s "$dfile" || harness_die "Xvfb did not start for group '$g' (see $gd/xvfb.log)"
  local display
  display=":$(tr -dc "0-9" <"$dfile")"
  harness_wait 50 env DISPLAY="$display" xdpyinfo >/dev/null 2>&1 ||
    harness_die "Xvfb on $display does not answer (see $gd/xvfb.log)"
  t_x="$(harness_since "$t0")"

  {
    echo "export PELNORA_HARNESS='$s'"
    echo "export PELNORA_WINE_GROUP='$g'"
    echo "export PELNORA_WINE_MODE='$mode'"
    echo "export WINEPREFIX='$gd/prefix'"
    echo "export TMPDIR='$gd/tmp'"
    echo "export DISPLAY='$display'"
    echo "unset WAYLAND_DISPLAY"
    if [ "$mode" = desktop ]; then
      echo "export PELNORA_DESKTOP_SIZE='$desktop_size'"
      echo "unset PELNORA_XINERAMA_HEADS"
    else
      echo "export PELNORA_XINERAMA_HEADS='$heads'"
      echo "export LD_LIBRARY_PATH='$s/lib'\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}"
    fi
  } >"$gd/env"

  t0="$(harness_now)"
  (
    # shellcheck disable=SC1091
    source "$gd/env"
    # The persistent server and everything the warm-up starts get /dev/null:
    # if they inherited CTest's output pipe, CTest would wait for them.
    (exec setsid wineserver -f -p </dev/null >>"$gd/setup.log" 2>&1) &
    echo $! >"$gd/wineserver.pid"
    harness_wait 100 harness_wineserver_socket "$WINEPREFIX" "$TMPDIR" ||
      harness_die "the wineserver of group '$g' did not start (see $gd/setup.log)"
    wine cmd /c exit </dev/null >>"$gd/setup.log" 2>&1 ||
      harness_die "the warm-up of group '$g' failed (see $gd/setup.log)"
    local tray=()
    [ "$mode" = desktop ] && tray=(--tray)
    (exec setsid wine "$s/bin/desktop-keeper.exe" "$(harness_winpath "$gd/keeper.ready")" "${tray[@]}" \
      </dev/null >>"$gd/setup.log" 2>&1) &
    echo $! >"$gd/keeper.pid"
    harness_wait 300 test -f "$gd/keeper.ready" ||
      harness_die "the desktop of group '$g' did not come up (see $gd/setup.log)"
  ) || exit 1
  t_warm="$(harness_since "$t0")"
  echo "group $g ($mode, screen $screen on $display): copy ${t_copy} s, Xvfb ${t_x} s, wineserver + warm-up + desktop ${t_warm} s" >>"$s/timings.log"
  : >"$gd/ready"
}

# Ends every process of a session and removes the folder.
harness_session_destroy() {
  local s="$1" gd pid i
  harness_is_session "$s" || harness_die "$s is no harness session"
  # The groups are independent: end them side by side.
  for gd in "$s"/groups/*/; do
    [ -d "$gd" ] || continue
    harness_group_destroy "$s" "${gd%/}" &
  done
  wait
  # A base prefix whose creation was cut short may still have its server.
  (harness_wine_env; WINEPREFIX="$s/base" TMPDIR="$s/tmp/base" wineserver -k) >/dev/null 2>&1 || true

  # Anything still marked as this session's (e.g. a host tool a test ran).
  local left=()
  for i in /proc/[0-9]*; do
    pid="${i#/proc/}"
    [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] && continue
    grep -qsxz "PELNORA_HARNESS=$s" "$i/environ" || continue
    harness_pid_alive "$pid" || continue
    left+=("$pid")
  done
  if ((${#left[@]})); then
    harness_note "ending ${#left[@]} leftover process(es) of the session: $(for p in "${left[@]}"; do tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | cut -c1-60; echo -n '; '; done)"
    kill -KILL "${left[@]}" 2>/dev/null || true
  fi
  rm -rf "$s"
}

harness_group_destroy() {
  local s="$1" gd="$2" pid
  if [ -f "$gd/wineserver.pid" ] && [ -d "$gd/prefix" ]; then
    (harness_wine_env; WINEPREFIX="$gd/prefix" TMPDIR="$gd/tmp" wineserver -k) >/dev/null 2>&1 || true
  fi
  for pid in $(cat "$gd/wineserver.pid" "$gd/keeper.pid" "$gd/xvfb.pid" 2>/dev/null); do
    harness_stop_pid "$s" "$pid"
  done
}

# TERM, then KILL after 5 s; only while the PID is alive and this session's.
harness_stop_pid() {
  local s="$1" pid="$2" i
  [ -n "$pid" ] && harness_pid_alive "$pid" || return 0
  grep -qsxz "PELNORA_HARNESS=$s" "/proc/$pid/environ" || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 50; i++)); do
    harness_pid_alive "$pid" || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

# The start time of a process (clock ticks after boot), empty when it is gone;
# with the PID it names one process even if the PID is used again later.
harness_proc_start() {
  local stat rest
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 0
  rest="${stat##*) }"
  # shellcheck disable=SC2086
  set -- $rest
  echo "${20}"
}

# The nearest ctest process above this one, as "PID START", or nothing.
harness_ctest_ancestor() {
  local pid="$PPID" stat rest
  while [ "$pid" -gt 1 ]; do
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = ctest ]; then
      echo "$pid $(harness_proc_start "$pid")"
      return 0
    fi
    stat="$(cat "/proc/$pid/stat" 2>/dev/null)" || return 0
    rest="${stat##*) }"
    # shellcheck disable=SC2086
    set -- $rest
    pid="$2"
  done
}
