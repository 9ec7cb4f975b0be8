#!/usr/bin/env bash
# Installs what is needed, builds, makes the demo screen saver from the
# bundled sample content and shows what is inside it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
builds=${LF_BUILD_DIR:-$root/build}
jobs=${LF_JOBS:-$(nproc)}

scripts/install-deps.sh
cmake -S "$root" -B "$builds/native" -G Ninja >/dev/null
ninja -C "$builds/native" -j "$jobs" lumaframer

lumaframer="$builds/native/tools/lumaframer"
demo="$builds/demo"
mkdir -p "$demo"

# The player program the payload is appended to: a Windows build of the
# player when one has been made, otherwise a stand-in file.
player=""
for candidate in "$builds"/win64/saver/lumaframer.scr "$builds"/*/saver/lumaframer.scr \
                 "$builds"/win64/tools/lumaframer.exe "$builds"/*/tools/lumaframer.exe; do
  if [ -f "$candidate" ]; then player=$candidate; break; fi
done
if [ -n "$player" ]; then
  echo "demo: using $player as the player program"
else
  player="$demo/stand-in-player.exe"
  printf 'MZ stand-in for the player program; the Windows player is not built yet\n' >"$player"
  echo "demo: no Windows player built yet; packing onto a stand-in program file ($player)"
fi

"$lumaframer" pack --player "$player" -o "$demo/lumaframer-samples.scr" "$root/samples/manifest.json"
echo
"$lumaframer" inspect "$demo/lumaframer-samples.scr"
