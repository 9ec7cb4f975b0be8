# A throwaway Wine environment on a virtual X display, for running the Windows
# programs in tests. Source this file, then:
#
#   lf_wine_start    makes a fresh Wine prefix (wineboot -i, no Mono or Gecko
#                    prompts), starts an X server (Xvfb) on a free display and exports
#                    WINEPREFIX, DISPLAY, WINEDEBUG, WINEDLLOVERRIDES and a
#                    private HOME whose ALSA device is a null sink, so that
#                    programs that play sound find a device; top-level
#                    windows are not handed to a window manager (none runs)
#   lf_wine_stop     ends every Wine process of that prefix and the X server,
#                    removes the prefix and restores HOME
#
# scripts/with-wine.sh wraps a command in the two. Each environment lives in
# ${TMPDIR:-/tmp}/lf-wine.XXXXXX and records who owns it; lf_wine_start first
# clears away the environments of runs that were killed before they could
# clean up, so a killed run never leaves a display or a Wine server behind
# for long.
#
# LF_WINE_SCREEN sets the virtual screen (default 1280x1024x24).
# LF_WINE_SCREENS=WxH,WxH[,...] makes a display of several monitors instead,
# side by side from the left in that order, top-aligned, the first the
# primary: Xvfb cannot place screens side by side, so the display is then an
# Xorg server with the dummy driver and Xinerama. LF_WINE_SECOND_SCREEN=WxH
# is short for LF_WINE_SCREENS=$LF_WINE_SCREEN,WxH.

# The start time of a running process (nothing once it is gone or a zombie):
# with its pid it names the process, where a pid alone may have been reused.
_lf_proc_id() {
  local stat f
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  # The fields after the command name, which may hold spaces: the state is
  # field 3, the start time field 22.
  read -ra f <<<"${stat##*) }"
  [ "${f[0]}" != Z ] || return 0
  echo "${f[19]}"
}

_lf_alive() {  # _lf_alive <pid> <starttime>
  [ -n "$1" ] && [ -n "$2" ] && [ "$(_lf_proc_id "$1")" = "$2" ]
}

# Ends the X server recorded in environment folder $1, if it still runs.
_lf_kill_xserver() {
  local dir=$1 pid start i
  [ -f "$dir/xserver.id" ] || return 0
  read -r pid start <"$dir/xserver.id" || return 0
  _lf_alive "$pid" "$start" || return 0
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 50); do _lf_alive "$pid" "$start" || return 0; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
}

# Ends every Wine process of environment folder $1 and its Wine server.
_lf_kill_wine() {
  local dir=$1
  [ -d "$dir/prefix" ] || return 0
  WINEPREFIX="$dir/prefix" timeout 20 wineserver -k 2>/dev/null || true
  WINEPREFIX="$dir/prefix" timeout 20 wineserver -w 2>/dev/null || true
}

_lf_sweep_stale() {
  local dir pid start
  for dir in "${TMPDIR:-/tmp}"/lf-wine.*; do
    [ -d "$dir" ] || continue
    [ -O "$dir" ] || continue
    if [ -f "$dir/owner.id" ]; then
      read -r pid start <"$dir/owner.id" || true
      _lf_alive "$pid" "$start" && continue
    elif [ -n "$(find "$dir" -maxdepth 0 -mmin -2)" ]; then
      continue  # being set up right now
    fi
    echo "wine-env: clearing the environment of a run that ended without cleaning up: $dir" >&2
    _lf_kill_wine "$dir"
    _lf_kill_xserver "$dir"
    rm -rf "$dir"
  done
}

# The monitors asked for: a comma-separated list of two or more sizes, or
# nothing for one screen.
_lf_screens() {
  if [ -n "${LF_WINE_SCREENS:-}" ]; then
    echo "$LF_WINE_SCREENS"
  elif [ -n "${LF_WINE_SECOND_SCREEN:-}" ]; then
    echo "${LF_WINE_SCREEN:-1280x1024x24},$LF_WINE_SECOND_SCREEN"
  fi
}

# An Xorg configuration of dummy screens, each right of the one before,
# joined by Xinerama: sizes as WxH (a depth after them is ignored).
_lf_screens_config() {
  local i=0 size w h layout=""
  printf 'Section "ServerFlags"\n  Option "Xinerama" "on"\n  Option "AutoAddDevices" "false"\nEndSection\n'
  for size in "$@"; do
    w=${size%%x*}; h=${size#*x}; h=${h%%x*}
    # Any timing will do for the dummy driver: a 60 Hz mode with small blanks.
    printf 'Section "Device"\n  Identifier "d%s"\n  Driver "dummy"\n  VideoRam 128000\nEndSection\n' $i
    printf 'Section "Monitor"\n  Identifier "m%s"\n  HorizSync 1.0-2000.0\n  VertRefresh 1.0-200.0\n' $i
    printf '  Modeline "%sx%s" %s %s %s %s %s %s %s %s %s\nEndSection\n' "$w" "$h" \
      "$(((w + 160) * (h + 30) * 60 / 1000000 + 1))" "$w" $((w + 48)) $((w + 80)) $((w + 160)) \
      "$h" $((h + 3)) $((h + 10)) $((h + 30))
    printf 'Section "Screen"\n  Identifier "s%s"\n  Device "d%s"\n  Monitor "m%s"\n  DefaultDepth 24\n' $i $i $i
    printf '  SubSection "Display"\n    Depth 24\n    Modes "%sx%s"\n    Virtual %s %s\n  EndSubSection\nEndSection\n' \
      "$w" "$h" "$w" "$h"
    if [ $i -eq 0 ]; then
      layout+='  Screen 0 "s0"\n'
    else
      layout+="  Screen $i \"s$i\" RightOf \"s$((i - 1))\"\n"
    fi
    i=$((i + 1))
  done
  printf 'Section "ServerLayout"\n  Identifier "l"\n%bEndSection\n' "$layout"
}

lf_wine_start() {
  local dir i display=""
  _lf_sweep_stale
  dir=$(mktemp -d "${TMPDIR:-/tmp}/lf-wine.XXXXXX") || return 1
  export LF_WINE_DIR=$dir
  # $BASHPID read out here: inside the command substitution it would name
  # the substitution's own short-lived shell, whose start time then makes a
  # live owner look dead to the next environment's sweep.
  local owner=$BASHPID
  echo "$owner $(_lf_proc_id "$owner")" >"$dir/owner.id"

  # The X server picks a free display itself and writes its number once it
  # accepts clients; nothing can race us for the number.
  local screens
  screens=$(_lf_screens)
  if [ -n "$screens" ]; then
    # shellcheck disable=SC2086
    _lf_screens_config ${screens//,/ } >"$dir/xorg.conf"
    Xorg -displayfd 1 -config "$dir/xorg.conf" -logfile "$dir/xorg.log" -noreset -nolisten tcp \
      >"$dir/display" 2>"$dir/xserver.log" &
  else
    Xvfb -displayfd 1 -screen 0 "${LF_WINE_SCREEN:-1280x1024x24}" -nolisten tcp \
      >"$dir/display" 2>"$dir/xserver.log" &
  fi
  local xpid=$!
  echo "$xpid $(_lf_proc_id "$xpid")" >"$dir/xserver.id"
  for i in $(seq 100); do
    display=$(head -1 "$dir/display" 2>/dev/null)
    [ -n "$display" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$display" ]; then
    echo "wine-env: the X server did not start:" >&2
    cat "$dir/xserver.log" >&2
    lf_wine_stop
    return 1
  fi

  LF_WINE_SAVED_HOME=$HOME
  mkdir -p "$dir/home"
  printf 'pcm.!default { type null }\n' >"$dir/home/.asoundrc"
  export HOME="$dir/home"
  export DISPLAY=":$display"
  export WINEPREFIX="$dir/prefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64

  if ! timeout 300 wineboot -i >"$dir/wineboot.log" 2>&1 ||
     ! timeout 300 wineserver -w; then
    echo "wine-env: wineboot failed:" >&2
    tail -20 "$dir/wineboot.log" >&2
    lf_wine_stop
    return 1
  fi
  # Without a window manager (these displays have none) Wine waits 2 s for an
  # answer to every hide of a managed top-level window; unmanaged, a hide
  # takes milliseconds, as on a desktop system.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  if [ -n "$(_lf_screens)" ]; then
    # Wine 8 fails listing a second dummy screen's video modes and then
    # reports one monitor; without the mode extension it reports both.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -k
    timeout 60 wineserver -w
  fi
}

lf_wine_stop() {
  local dir=${LF_WINE_DIR:-}
  [ -n "$dir" ] || return 0
  _lf_kill_wine "$dir"
  _lf_kill_xserver "$dir"
  rm -rf "$dir"
  if [ -n "${LF_WINE_SAVED_HOME:-}" ]; then export HOME=$LF_WINE_SAVED_HOME; fi
  unset LF_WINE_DIR LF_WINE_SAVED_HOME WINEPREFIX DISPLAY
}
