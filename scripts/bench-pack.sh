#!/usr/bin/env bash
# Times `lumaframer pack` of a folder of camera-like 24-megapixel JPEGs, with
# its peak memory (the largest resident set, from GNU time; the goal with
# --max-size 3840x2160 is below 512 MiB), and compares deflate levels 1 (what
# pack uses for compressed kinds), 6 and 9 on one of those photographs and on
# an MP3 track and an MPEG clip.
#
#   scripts/bench-pack.sh [native build dir] [-- pack options...]
#   scripts/bench-pack.sh build/native -- --max-size 3840x2160
#
# The build needs -DLF_BENCH=ON and a Windows build beside it (the player pack
# copies). The photographs (LF_BENCH_PHOTOS, default 200; making them takes a
# few seconds each, once) and the media files are kept in the build folder.
# Every timed run is pinned to one core with taskset; the figures are wall
# times, so note the machine's load (printed before and after).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/native}" && pwd)
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
count=${LF_BENCH_PHOTOS:-200}
runs=3
photos=$build/bench-photos
media=$build/bench-media
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for tool in "$build/tools/lumaframer" "$build/bench/lf_make_photos" "$build/bench/lf_bench" /usr/bin/time; do
  if [ ! -x "$tool" ]; then echo "bench-pack: $tool is missing (build with -DLF_BENCH=ON; GNU time comes from scripts/install-deps.sh)" >&2; exit 1; fi
done

echo "load before: $(uptime)"
echo "making $count photographs in $photos (kept for later runs)"
"$build/bench/lf_make_photos" "$photos" "$count"
# Only this run's photographs are packed, whatever an earlier run left.
folder=$out/photos
mkdir "$folder"
for i in $(seq -f %03g 1 "$count"); do ln -s "$photos/photo-$i.jpg" "$folder/photo-$i.jpg"; done
echo "photographs: $(du -shL "$folder" | cut -f1)"

echo "pack, $runs runs, options: ${*:-(none)}"
for run in $(seq "$runs"); do
  start=$(date +%s.%N)
  /usr/bin/time -f %M -o "$out/peak" taskset -c 1 "$build/tools/lumaframer" pack --quiet -o "$out/photos.scr" "$@" \
    "$folder" >/dev/null
  end=$(date +%s.%N)
  printf '  run %d: %.1f s, %s bytes, peak memory %d MiB\n' "$run" "$(awk "BEGIN { print $end - $start }")" \
    "$(stat -c %s "$out/photos.scr")" "$(( $(tail -1 "$out/peak") / 1024 ))"
done

mkdir -p "$media"
if command -v gst-launch-1.0 >/dev/null; then
  [ -f "$media/track.mp3" ] || gst-launch-1.0 -q audiotestsrc wave=pink-noise volume=0.3 num-buffers=2600 ! \
    audioconvert ! lamemp3enc bitrate=192 ! filesink location="$media/track.mp3"
  [ -f "$media/clip.mpg" ] || gst-launch-1.0 -q videotestsrc pattern=ball num-buffers=250 ! \
    video/x-raw,format=I420,width=352,height=288,framerate=25/1 ! mpeg2enc format=0 ! \
    mpegpsmux ! filesink location="$media/clip.mpg"
fi
echo "deflate levels 1, 6 and 9: pack and extraction time per item, bytes saved"
LF_BENCH_DEFLATE_FILES="$photos/photo-001.jpg:$media/track.mp3:$media/clip.mpg" taskset -c 1 \
  "$build/bench/lf_bench" --benchmark_filter='AtLevel/(jpg|png|wav|mp3|mpg)/[169]/' --benchmark_min_time=0.5
echo "load after: $(uptime)"
