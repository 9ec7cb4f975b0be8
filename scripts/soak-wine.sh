#!/usr/bin/env bash
# The Windows player's soak: the same screen saver as scripts/soak.sh (50
# camera-like photographs, one second each, every effect in turn), run full
# screen by the real lumaframer.scr under Wine for 2,000 transitions. Every
# 100 transitions the end-to-end probe samples what the player holds: its GDI
# and USER objects (GetGuiResources, which Wine answers with 0, so also the
# used entries of the process's GDI handle table and its windows), and its
# private and resident memory (Wine reports no private usage, so these are
# the Linux process's anonymous and whole resident memory). Once the image cache has filled, the object
# counts must stay within a few of their first sample (a transition may be
# running at the moment of a sample, holding its frames: one leaked handle
# per transition adds 100 between samples) and the memory within a few MiB.
# Prints a line per sample and a verdict; exits 1 when anything grew.
#
#   scripts/soak-wine.sh [native build dir] [Windows x86_64 build dir]
#   (or scripts/soak.sh --wine ...)
#
#   LF_SOAK_TRANSITIONS=2000  LF_SOAK_EVERY=100  LF_SOAK_SCREEN=1280x720
#   LF_SOAK_PHOTOS=50  LF_SOAK_PHOTO_SIZE=3000x2000  LF_SOAK_SETTLE=500
#       (transitions after which the cache is taken as filled)
#   LF_SOAK_MEMORY_MIB=16  (the growth of memory allowed after that)
#   LF_SOAK_OBJECTS=8      (how far an object count may stray from its first
#                           sample after that)
#
# The native build needs -DLF_BENCH=ON (for lf_make_photos and `pack`); the
# Windows build gives lumaframer.scr and lf_e2e_probe.exe. Both programs are
# copied first, so the builds may change while the soak runs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "${1:-$root/build/native}" && pwd)
win=$(cd "${2:-$root/build/win64}" && pwd)
objects=${LF_SOAK_OBJECTS:-8}
source "$root/scripts/soak-common.sh"
soak_check_native "$native"
for file in "$win/tools/lumaframer.scr" "$win/saver/lf_e2e_probe.exe"; do
  if [ ! -f "$file" ]; then echo "soak: $file is missing; build the Windows programs first" >&2; exit 1; fi
done
command -v wine >/dev/null || { echo "soak: wine is missing (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
player=""
source "$root/scripts/wine-env.sh"
cleanup() {
  if [ -n "$player" ]; then kill "$player" 2>/dev/null || true; wait "$player" 2>/dev/null || true; fi
  lf_wine_stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cp "$win/tools/lumaframer.scr" "$work/player.scr"
cp "$win/saver/lf_e2e_probe.exe" "$work/probe.exe"
soak_make_saver "$native" "$work/player.scr" "$work/soak.scr"

LF_WINE_SCREEN="${screen}x24" lf_wine_start >/dev/null || { echo "soak: no Wine environment" >&2; exit 1; }
# No pointer grab, as in the end-to-end tests: the soak moves nothing.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v GrabFullscreen /t REG_SZ /d N /f >/dev/null 2>&1

wine "$work/soak.scr" /s >/dev/null 2>&1 &
player=$!

probe() { wine "$work/probe.exe" "$@" 2>/dev/null | tr -d '\r' || true; }
value() { sed -n "s/^$1=//p" <<<"$2"; }
# The player's Linux process: the wine started here, which becomes the
# program's process; failing that, the one whose command line names the saver.
unix_pid() {
  local p line
  for p in "$player" $(pgrep -u "$(id -u)" -f 'soak\.scr' || true); do
    line=$(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null || true)
    if [[ $line == *soak.scr* ]]; then echo "$p"; return 0; fi
  done
  return 0
}
# A /proc/PID/status field in MiB, or "?".
status_mib() { awk -v f="$2:" '$1 == f { printf "%.1f", $2 / 1024; found = 1 } END { if (!found) print "?" }' \
  "/proc/$1/status" 2>/dev/null || echo "?"; }

shown=""
for _ in $(seq 300); do
  shown=$(probe resources Soak)
  [ "$(value found "$shown")" = 1 ] && break
  sleep 0.2
done
[ "$(value found "$shown")" = 1 ] || { echo "soak: the player's window never showed"; exit 1; }

echo "soak: $transitions transitions on $screen, a sample every $every (load: $(cut -d' ' -f1-3 /proc/loadavg))"
format='%11s %9s %9s %9s %7s %11s %11s %8s\n'
printf "$format" transitions "gdi(GGR)" "user(GGR)" gdi_table windows "private MiB" "RSS MiB" seconds \
  | tee "$work/samples"
start=$(date +%s)
next=$every
while [ "$next" -le "$transitions" ]; do
  if ! kill -0 "$player" 2>/dev/null; then echo "soak: the player ended early"; exit 1; fi
  r=$(probe resources Soak)
  done_count=$(value transitions "$r")
  if [ -n "$done_count" ] && [ "$done_count" -ge "$next" ]; then
    pid=$(unix_pid)
    # The system's private usage where it reports one; Wine reports 0, and
    # then the process's private (anonymous) resident memory stands for it.
    private=$(awk -v b="$(value private "$r")" 'BEGIN { if (b > 0) printf "%.1f", b / 1048576 }')
    [ -n "$private" ] || private=$(status_mib "$pid" RssAnon)
    printf "$format" "$done_count" "$(value gui_gdi "$r")" "$(value gui_user "$r")" "$(value gdi_table "$r")" \
      "$(value windows "$r")" "$private" "$(status_mib "$pid" VmRSS)" "$(($(date +%s) - start))" \
      | tee -a "$work/samples"
    next=$((done_count - done_count % every + every))
  fi
  sleep 2
done
probe close Soak >/dev/null || true
for _ in $(seq 100); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
player=""
echo "soak: $(($(date +%s) - start)) s (load: $(cut -d' ' -f1-3 /proc/loadavg))"

# The verdict, over the samples once the cache has filled.
awk -v settle="$settle" -v allowed="$memory_mib" -v slack="$objects" '
  NR == 1 { next }
  $1 < settle { next }
  {
    ++n
    for (i = 2; i <= 5; ++i) {
      if (n == 1) { first[i] = $i; low[i] = $i; high[i] = $i }
      if ($i < low[i]) low[i] = $i; if ($i > high[i]) high[i] = $i
    }
    for (i = 6; i <= 7; ++i) { if (n == 1) mfirst[i] = $i; mlast[i] = $i; if ($i > mhigh[i] || n == 1) mhigh[i] = $i }
  }
  END {
    if (n < 2) { print "soak: too few samples after " settle " transitions"; exit 1 }
    split("GetGuiResources-GDI GetGuiResources-USER GDI-table windows handles", names, " ")
    bad = 0
    for (i = 2; i <= 5; ++i) {
      printf "soak: %s %d to %d (first %d)\n", names[i - 1], low[i], high[i], first[i]
      if (high[i] - first[i] > slack) { print "soak: " names[i - 1] " grew"; bad = 1 }
    }
    printf "soak: private memory %s to %s MiB (highest %s); resident %s to %s MiB (highest %s)\n",
           mfirst[6], mlast[6], mhigh[6], mfirst[7], mlast[7], mhigh[7]
    if (mfirst[6] == "?" || mfirst[7] == "?") { print "soak: the memory was not sampled"; bad = 1 }
    if (mlast[6] - mfirst[6] > allowed) { print "soak: private memory grew by more than " allowed " MiB"; bad = 1 }
    if (mlast[7] - mfirst[7] > allowed) { print "soak: resident memory grew by more than " allowed " MiB"; bad = 1 }
    print bad ? "soak: FAILED" : "soak: flat"
    exit bad
  }' "$work/samples"
