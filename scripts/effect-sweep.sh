#!/usr/bin/env bash
# Every effect's frame interval on one player at one screen size, as a
# Markdown table: effect, frames, paced median (9 ms frame delay), unpaced
# median (delay 0), the 90th percentile of each; effects over the goal first
# (paced median above 9.3 ms, or at 3840 x 2160 an unpaced median above
# 7 ms). The machine's load before and after heads the table: figures taken
# at a load above 1 are not comparable.
#
#   [LF_BENCH_CPU=N] scripts/effect-sweep.sh wine|x11 WxH [effects] [> table.md]
#       effects: 1-116 (default), a number, or a list such as 19-22,41,47-52
#
# wine: bench/win32/frame_interval_win32.cpp through scripts/wine-bench.sh,
#       one Wine session for all the effects, frames made as the player does.
# x11:  `lumaframer play --fps` on Xvfb through MIT-SHM, one saver of two
#       pictures per effect, LF_SWEEP_SECONDS (default 8) a run each way; its
#       frames are those of the transitions that run meanwhile.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
player=${1:-}
size=${2:-}
effects=${3:-1-116}
[[ $player =~ ^(wine|x11)$ ]] || { echo "usage: $0 wine|x11 WxH [effects]" >&2; exit 2; }
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "the size is WxH, e.g. 3840x2160" >&2; exit 2; }
[[ $effects =~ ^[0-9]+(-[0-9]+)?(,[0-9]+(-[0-9]+)?)*$ ]] || { echo "effects: e.g. 1-116 or 19-22,41" >&2; exit 2; }

work=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
rows=$work/rows.tsv  # effect, name, frames, paced median, paced p90, unpaced median, unpaced p90
: >"$rows"

if [ "$player" = wine ]; then
  LF_BENCH_SCREEN=$size scripts/wine-bench.sh "$effects" 1 composed >"$work/out.txt"
  python3 - "$work/out.txt" >"$rows" <<'PY'
import re, sys
effect = name = None
runs = {}
def flush():
    if effect is not None and 9 in runs and 0 in runs:
        p, u = runs[9], runs[0]
        print("\t".join([effect, name, p[0], p[1], p[2], u[1], u[2]]))
for line in open(sys.argv[1]):
    m = re.match(r'screen \d+ x \d+, effect (\d+) "(.*)", ', line)
    if m:
        flush()
        effect, name, runs = m.group(1), m.group(2), {}
        continue
    m = re.match(r'run \d+, delay (\d+) ms:\s+(\d+) frames.*median\s+([\d.]+)\s+p90\s+([\d.]+)', line)
    if m:
        runs[int(m.group(1))] = (m.group(2), m.group(3), m.group(4))
flush()
PY
else
  build=${LF_BUILD_DIR:-$root/build}/native
  seconds=${LF_SWEEP_SECONDS:-8}
  ninja -C "$build" lumaframer >/dev/null
  pin=()
  if [ -n "${LF_BENCH_CPU:-}" ]; then pin=(taskset -c "$LF_BENCH_CPU"); fi
  python3 - "$work" <<'PY'
import os, struct, sys
work = sys.argv[1]
def bmp(name, rgb):
    w, h = 64, 48
    rows = bytes((rgb[2], rgb[1], rgb[0])) * w * h
    head = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(os.path.join(work, name), "wb") as f:
        f.write(head + info + rows)
bmp("a.bmp", (200, 40, 40))
bmp("b.bmp", (40, 40, 200))
PY
  printf 'MZ' >"$work/player.exe"
  source "$root/scripts/xvfb-display.sh"
  lf_xvfb_start "$size"
  names=$("$build/tools/lumaframer" render --list)
  for effect in $(python3 -c '
import sys
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    print(*range(int(a), int(b or a) + 1))' "$effects"); do
    items='[{"file": "a.bmp", "size_mode": "stretch"}, {"file": "b.bmp", "size_mode": "stretch"}]'
    printf '{"title": "Sweep", "effects": [%d], "settings": {"seconds": 1}, "items": %s}\n' "$effect" "$items" \
      >"$work/sweep.json"
    "$build/tools/lumaframer" pack --quiet --player "$work/player.exe" -o "$work/sweep.scr" "$work/sweep.json" \
      >/dev/null
    line=()
    for delay in 9 0; do
      result=$(DISPLAY=$display XDG_CONFIG_HOME=$work/config "${pin[@]}" "$build/tools/lumaframer" play \
        "$work/sweep.scr" --fps --frame-delay "$delay" --stop-after "$seconds" 2>&1 |
        sed -n 's/^lumaframer play: frame intervals through MIT-SHM: //p' |
        sed -n 's/^\([0-9]*\) frames, median \([0-9.]*\) ms, p90 \([0-9.]*\) ms.*/\1 \2 \3/p')
      read -r frames median p90 <<<"${result:-0 - -}"
      line+=("$frames" "$median" "$p90")
    done
    name=$(awk -F'\t' -v e="$effect" '$1 == e { print $2 }' <<<"$names")
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$effect" "$name" "${line[0]}" "${line[1]}" "${line[2]}" "${line[4]}" \
      "${line[5]}" >>"$rows"
  done
fi

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
python3 - "$rows" "$player" "$size" "$load_before" "$load_after" <<'PY'
import sys
rows_file, player, size, before, after = sys.argv[1:]
four_k = size == "3840x2160"
def num(s):
    try:
        return float(s)
    except ValueError:
        return None
def ms(s):
    v = num(s)
    return "–" if v is None else f"{v:.2f}"
rows = []
for line in open(rows_file):
    effect, name, frames, pm, p90, um, u90 = line.rstrip("\n").split("\t")
    paced, unpaced = num(pm), num(um)
    over = paced is None or paced > 9.3 or (four_k and (unpaced is None or unpaced > 7))
    rows.append((not over, int(effect), name, frames, pm, p90, um, u90))
rows.sort()
print(f"{'Windows under Wine' if player == 'wine' else 'Linux on Xvfb (MIT-SHM)'}, {size.replace('x', ' × ')}; "
      f"load {before} before, {after} after; goal: paced median ≤ 9.3 ms" + (", unpaced ≤ 7 ms" if four_k else ""))
print()
print("| effect | frames | paced median | paced p90 | unpaced median | unpaced p90 | goal |")
print("|---|---|---|---|---|---|---|")
for ok, effect, name, frames, pm, p90, um, u90 in rows:
    label = f"{effect} {name}".strip()
    print(f"| {label} | {frames} | {ms(pm)} | {ms(p90)} | {ms(um)} | {ms(u90)} | {'met' if ok else '**over**'} |")
PY
