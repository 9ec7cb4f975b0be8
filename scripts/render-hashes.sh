#!/usr/bin/env bash
# Prints a hash of every picture that `lumaframer render` makes of the sample
# screen saver and of every effect, so that a change meant to move code
# without changing what is drawn can be checked: run it before and after and
# compare the outputs (`diff`).
#
#   scripts/render-hashes.sh [native build folder] > hashes.txt
#
# The run: the samples packed (onto a stand-in player, which `render` never
# reads), 60 s of the show at 1280 x 720, 25 pictures a second, seed 7; then
# one contact sheet of every effect 1..116 at 320 x 240. The last line hashes
# all the others.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
lumaframer=$build/tools/lumaframer
[ -x "$lumaframer" ] || lumaframer=$build/cli/lumaframer
[ -x "$lumaframer" ] || { echo "render-hashes: no lumaframer command in $build" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'MZ stand-in player\n' >"$work/player.exe"
"$lumaframer" pack --player "$work/player.exe" -o "$work/samples.scr" "$root/samples/manifest.json" >/dev/null
"$lumaframer" render --saver "$work/samples.scr" --size 1280x720 --seconds 60 --fps 25 --seed 7 \
  --out "$work/show" >/dev/null
mkdir -p "$work/effects"
for e in $(seq 1 116); do
  "$lumaframer" render --effect "$e" --size 320x240 --sheet "$work/effects/effect-$(printf '%03d' "$e").png" >/dev/null
done

(cd "$work" && find show effects -type f -name '*.png' | LC_ALL=C sort | xargs sha256sum) >"$work/list"
cat "$work/list"
echo "all $(sha256sum <"$work/list" | cut -d' ' -f1)"
