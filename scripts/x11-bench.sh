#!/usr/bin/env bash
# The Linux player's measurement: the achieved frame interval of a
# full-screen crossfade (effect 115) under `lumaframer play` on a virtual X
# display (1920 x 1080, or LF_BENCH_SCREEN=WxH), through MIT-SHM and through
# plain XPutImage, paced by the 9 ms frame delay and unpaced (frame delay 0).
# Each line is one run of `lumaframer play --fps`: its transition frames'
# median, 90th percentile and mean interval.
#
#   [LF_BENCH_SCREEN=WxH] [LF_BENCH_CPU=N] scripts/x11-bench.sh [seconds [runs]]
#       (default: 12 seconds a run, 3 runs of each kind)
#
# LF_BENCH_CPU pins the player to that core and leaves the X server free, as
# a real display server would be.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${LF_BUILD_DIR:-$root/build}/native
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
seconds=${1:-12}
runs=${2:-3}

scripts/install-deps.sh >/dev/null
cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" lumaframer >/dev/null
screen=${LF_BENCH_SCREEN:-1920x1080}
[[ $screen =~ ^[0-9]+x[0-9]+$ ]] || { echo "LF_BENCH_SCREEN must be WxH, e.g. 3840x2160" >&2; exit 2; }
pin=()
if [ -n "${LF_BENCH_CPU:-}" ]; then pin=(taskset -c "$LF_BENCH_CPU"); fi

work=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Two plain pictures stretched over the screen, crossfading every second.
python3 - "$work" <<'PY'
import json, os, struct, sys
work = sys.argv[1]
def bmp(name, rgb):
    w, h = 64, 48
    row = bytes((rgb[2], rgb[1], rgb[0])) * w
    rows = row * h
    head = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(os.path.join(work, name), "wb") as f:
        f.write(head + info + rows)
bmp("a.bmp", (200, 40, 40))
bmp("b.bmp", (40, 40, 200))
manifest = {"title": "Crossfade bench", "effects": [115], "settings": {"seconds": 1},
            "items": [{"file": "a.bmp", "size_mode": "stretch"}, {"file": "b.bmp", "size_mode": "stretch"}]}
with open(os.path.join(work, "bench.json"), "w") as f:
    json.dump(manifest, f)
PY
# The Linux player reads only the payload: any program file carries it.
printf 'MZ' >"$work/player.exe"
"$build/tools/lumaframer" pack --quiet --player "$work/player.exe" -o "$work/bench.scr" "$work/bench.json"

source "$root/scripts/xvfb-display.sh"
lf_xvfb_start "$screen"

echo "screen $screen, $seconds s a run, load: $(cut -d' ' -f1-3 /proc/loadavg)"
for delay in 9 0; do
  for path in shm plain; do
    for run in $(seq "$runs"); do
      opts=(--fps --frame-delay "$delay" --stop-after "$seconds")
      [ "$path" = plain ] && opts+=(--no-shm)
      result=$(DISPLAY=$display XDG_CONFIG_HOME=$work/config "${pin[@]}" "$build/tools/lumaframer" play \
        "$work/bench.scr" "${opts[@]}" 2>&1 | sed -n 's/^lumaframer play: frame intervals through [A-Za-z-]*: //p')
      printf 'frame delay %s ms, %-5s run %s: %s\n' "$delay" "$path" "$run" "$result"
    done
  done
done
