#!/usr/bin/env bash
# The Linux player's soak: a screen saver of 50 camera-like photographs, one
# second each, every effect switched on, played full screen by `lumaframer
# play` on a virtual display for 2,000 transitions. Every 100 transitions it
# samples what the player holds: its X resources (the X-Resource extension,
# through xrestop: windows, graphics contexts, pixmaps and their bytes,
# cursors and the rest), its resident memory, threads and open files. Once
# the image cache has filled, all of it must stay flat: the X counts exactly
# (one handle leaked per transition shows at once), the memory within a few
# MiB. Prints a line per sample and a verdict; exits 1 when anything grew.
#
#   scripts/soak.sh [native build dir]
#   scripts/soak.sh --wine [native build dir] [Windows x86_64 build dir]
#       the Windows player's soak under Wine instead: scripts/soak-wine.sh
#
#   LF_SOAK_TRANSITIONS=2000  LF_SOAK_EVERY=100  LF_SOAK_SCREEN=1280x720
#   LF_SOAK_PHOTOS=50  LF_SOAK_PHOTO_SIZE=3000x2000  LF_SOAK_SETTLE=500
#       (transitions after which the cache is taken as filled)
#   LF_SOAK_MEMORY_MIB=16  (the growth of resident memory allowed after that)
#
# The build needs -DLF_BENCH=ON (the photographs come from lf_make_photos;
# they are kept in the build folder). Each transition is a second of picture
# and a second or two of effect: 2,000 take over an hour, and nearly two on
# two cores shared with a load of 5 to 10.
set -euo pipefail

if [ "${1:-}" = "--wine" ]; then
  shift
  exec "$(dirname "$0")/soak-wine.sh" "$@"
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/native}" && pwd)
source "$root/scripts/soak-common.sh"
soak_check_native "$build"
for program in Xvfb xrestop xwininfo; do
  command -v "$program" >/dev/null || { echo "soak: $program is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=""
player=""
cleanup() {
  if [ -n "$player" ]; then kill "$player" 2>/dev/null || true; wait "$player" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The Linux player reads only the payload: any program file carries it.
printf 'MZ' >"$work/player.exe"
soak_make_saver "$build" "$work/player.exe" "$work/soak.scr"

Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "soak: the X server did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

XDG_CONFIG_HOME=$work/config "$build/tools/lumaframer" play "$work/soak.scr" --report-transitions "$every" \
  2>"$work/play.err" &
player=$!

# The player's X client: the resource base of its window.
base=""
for _ in $(seq 100); do
  id=$(xwininfo -root -tree | awk '/"Soak"/ { print $1; exit }')
  if [ -n "$id" ]; then base=$(printf '0x%x' $((id & ~0x1fffff))); break; fi
  sleep 0.1
done
[ -n "$base" ] || { echo "soak: the player's window never showed"; cat "$work/play.err"; exit 1; }

# One sample: the player's line of xrestop's counts, then its process's.
sample() {
  xrestop -b -m 1 | awk -v base="$base" '
    /^[0-9]+ - / { mine = 0 }
    $1 == "res_base" && $3 == base { mine = 1 }
    mine && /:/ { sub(/^[ \t]+/, ""); split($0, kv, /[ \t]*:[ \t]*/); v[kv[1]] = kv[2] }
    END { printf "%s %s %s %s %s %s %s %s", v["windows"], v["GCs"], v["pixmaps"], v["pictures"], v["cursors"],
                 v["unknowns"], v["pixmap bytes"], v["other bytes"] }'
  local rss threads fds
  rss=$(awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$player/status")
  threads=$(ls "/proc/$player/task" | wc -l)
  fds=$(ls "/proc/$player/fd" | wc -l)
  printf ' %s %s %s\n' "$rss" "$threads" "$fds"
}

echo "soak: $transitions transitions on $screen, a sample every $every (load: $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%11s %7s %4s %7s %8s %7s %8s %11s %11s %9s %7s %5s\n' transitions windows GCs pixmaps pictures cursors \
  unknowns "pixmap B" "other B" "RSS MiB" threads fds | tee "$work/samples"
start=$(date +%s)
next=$every
while [ "$next" -le "$transitions" ]; do
  if ! kill -0 "$player" 2>/dev/null; then echo "soak: the player ended early:"; cat "$work/play.err"; exit 1; fi
  done_count=$(sed -n 's/^lumaframer play: \([0-9]*\) transitions$/\1/p' "$work/play.err" | tail -1)
  if [ -n "$done_count" ] && [ "$done_count" -ge "$next" ]; then
    read -r -a v <<<"$(sample)"
    printf '%11s %7s %4s %7s %8s %7s %8s %11s %11s %9s %7s %5s\n' "$done_count" "${v[@]}" | tee -a "$work/samples"
    next=$((done_count - done_count % every + every))
  fi
  sleep 1
done
kill -TERM "$player"
wait "$player" || true
player=""
echo "soak: $(($(date +%s) - start)) s (load: $(cut -d' ' -f1-3 /proc/loadavg))"

# The verdict, over the samples once the cache has filled.
awk -v settle="$settle" -v allowed="$memory_mib" '
  NR == 1 { for (i = 1; i <= NF; ++i) name[i] = $i; next }
  $1 < settle { next }
  {
    ++n
    for (i = 2; i <= 8; ++i) { if (n == 1) first[i] = $i; else if ($i != first[i]) grew[i] = grew[i] " " $i }
    if (n == 1) { low = $10; high = $10; rss0 = $10; tlow = thigh = $11; flow = fhigh = $12 }
    if ($10 < low) low = $10; if ($10 > high) high = $10
    if ($11 < tlow) tlow = $11; if ($11 > thigh) thigh = $11
    if ($12 < flow) flow = $12; if ($12 > fhigh) fhigh = $12
    rss = $10
  }
  END {
    if (n < 2) { print "soak: too few samples after " settle " transitions"; exit 1 }
    bad = 0
    for (i = 2; i <= 8; ++i) if (grew[i] != "") { print "soak: X " name[i] " changed: " first[i] grew[i]; bad = 1 }
    printf "soak: after %d transitions, %d samples: X resources %s; resident memory %.1f to %.1f MiB (last %.1f, first %.1f)\n",
           settle, n, bad ? "changed" : "flat", low, high, rss, rss0
    if (rss - rss0 > allowed) { print "soak: resident memory grew by more than " allowed " MiB"; bad = 1 }
    # Workers and open items come and go with the slideshow: shown, not judged.
    printf "soak: threads %d to %d, open files %d to %d\n", tlow, thigh, flow, fhigh
    print bad ? "soak: FAILED" : "soak: flat"
    exit bad
  }' "$work/samples"
