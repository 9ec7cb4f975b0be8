# A throwaway Wine environment on a virtual X display, for running the Windows
# programs in tests. Source this file, then:
#
#   lf_wine_start    makes a fresh Wine prefix (wineboot -i, no Mono or Gecko
#                    prompts), starts Xvfb on a free display and exports
#                    WINEPREFIX, DISPLAY, WINEDEBUG, WINEDLLOVERRIDES and a
#                    private HOME whose ALSA device is a null sink, so that
#                    programs that play sound find a device
#   lf_wine_stop     ends every Wine process of that prefix and the Xvfb,
#                    removes the prefix and restores HOME
#
# scripts/with-wine.sh wraps a command in the two. Each environment lives in
# ${TMPDIR:-/tmp}/lf-wine.XXXXXX and records who owns it; lf_wine_start first
# clears away the environments of runs that were killed before they could
# clean up, so a killed run never leaves a display or a Wine server behind
# for long.
#
# LF_WINE_SCREEN sets the virtual screen (default 1280x1024x24).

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
_lf_kill_xvfb() {
  local dir=$1 pid start i
  [ -f "$dir/xvfb.id" ] || return 0
  read -r pid start <"$dir/xvfb.id" || return 0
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
    _lf_kill_xvfb "$dir"
    rm -rf "$dir"
  done
}

lf_wine_start() {
  local dir i display=""
  _lf_sweep_stale
  dir=$(mktemp -d "${TMPDIR:-/tmp}/lf-wine.XXXXXX") || return 1
  LF_WINE_DIR=$dir
  echo "$BASHPID $(_lf_proc_id "$BASHPID")" >"$dir/owner.id"

  # Xvfb picks a free display itself and writes its number once it accepts
  # clients; nothing can race us for the number.
  Xvfb -displayfd 1 -screen 0 "${LF_WINE_SCREEN:-1280x1024x24}" -nolisten tcp \
    >"$dir/display" 2>"$dir/xvfb.log" &
  local xpid=$!
  echo "$xpid $(_lf_proc_id "$xpid")" >"$dir/xvfb.id"
  for i in $(seq 100); do
    display=$(head -1 "$dir/display" 2>/dev/null)
    [ -n "$display" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$display" ]; then
    echo "wine-env: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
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
}

lf_wine_stop() {
  local dir=${LF_WINE_DIR:-}
  [ -n "$dir" ] || return 0
  _lf_kill_wine "$dir"
  _lf_kill_xvfb "$dir"
  rm -rf "$dir"
  if [ -n "${LF_WINE_SAVED_HOME:-}" ]; then export HOME=$LF_WINE_SAVED_HOME; fi
  unset LF_WINE_DIR LF_WINE_SAVED_HOME WINEPREFIX DISPLAY
}
