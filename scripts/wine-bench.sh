#!/usr/bin/env bash
# The Windows measurements, under Wine on a virtual display (1920 x 1080, or
# LF_BENCH_SCREEN=WxH, e.g. 3840x2160): the achieved frame interval of a
# full-screen transition against the 9 ms frame delay
# (bench/win32/frame_interval_win32.cpp). The native benchmarks are
# build/native/bench/lf_bench (scripts/test.sh builds them).
#
#   [LF_BENCH_SCREEN=WxH] [LF_BENCH_CPU=N] scripts/wine-bench.sh [effect [runs [composed|copied]]]
#       (default: 115 "Crossfade", 3 runs, both ways)
#
# LF_BENCH_CPU pins the measured program, the Wine server and Wine's helper
# processes to that core, and the virtual display's X server to the others,
# as a real display server would be; pinning the whole script would make the
# X server take turns with the program on one core. The Wine server that set
# up the environment floats over every core, so it is restarted under the
# pin: left floating, it made the same build's frame cost swing by a third
# from one run to the next.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
builds=${LF_BUILD_DIR:-$root/build}
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

scripts/install-deps.sh >/dev/null
prefix=$(scripts/win-deps.sh x86_64 | tail -1)
heif=$(scripts/win-heif-deps.sh x86_64 | tail -1)
cmake -S "$root" -B "$builds/win64" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
  -DLF_WIN_DEPS_PREFIX="$prefix" -DLF_WIN_HEIF_PREFIX="$heif" >/dev/null
ninja -C "$builds/win64" lf_frame_interval >/dev/null
screen=${LF_BENCH_SCREEN:-1920x1080}
[[ $screen =~ ^[0-9]+x[0-9]+$ ]] || { echo "LF_BENCH_SCREEN must be WxH, e.g. 3840x2160" >&2; exit 2; }
program=("$builds/win64/bench/win32/lf_frame_interval.exe" "$@")
pinned() {  # inside the Wine environment
  if [ -n "${LF_BENCH_CPU:-}" ]; then
    local others pid
    others=$(seq 0 $(($(nproc) - 1)) | grep -vx "$LF_BENCH_CPU" | paste -sd, -)
    wineserver -k
    wineserver -w
    if [ -n "$others" ]; then
      read -r pid _ <"$LF_WINE_DIR/xserver.id" && taskset -pc "$others" "$pid" >/dev/null
    fi
    taskset -c "$LF_BENCH_CPU" wine "$@"
  else
    wine "$@"
  fi
}
export -f pinned
LF_WINE_SCREEN=${screen}x24 scripts/with-wine.sh bash -c 'pinned "$@"' pinned "${program[@]}" 2>&1 |
  tr -d '\r' | grep -vE '^[0-9a-f]+:(fixme|err|warn):'
