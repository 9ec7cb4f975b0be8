#!/usr/bin/env bash
# Installs what is needed, builds, makes the demo screen saver from the
# bundled sample content and plays it full screen under Wine: on this
# machine's display when it has one, otherwise on a virtual display, from
# which it saves a screenshot.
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

# The player: the x86_64 Windows build of lumaframer.scr (its libraries are
# built once by scripts/win-deps.sh and cached; the build as a whole also
# needs the command's, from scripts/win-heif-deps.sh).
player=""
if prefix=$(scripts/win-deps.sh x86_64 | tail -1) && [ -n "$prefix" ] &&
   heif=$(scripts/win-heif-deps.sh x86_64 | tail -1) && [ -n "$heif" ] &&
   cmake -S "$root" -B "$builds/win64" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
     -DLF_WIN_DEPS_PREFIX="$prefix" -DLF_WIN_HEIF_PREFIX="$heif" >/dev/null &&
   ninja -C "$builds/win64" -j "$jobs" lumaframer_scr; then
  player="$builds/win64/tools/lumaframer.scr"
fi
if [ -n "$player" ] && [ -f "$player" ]; then
  echo "demo: using $player as the player program"
else
  player="$demo/stand-in-player.exe"
  printf 'MZ stand-in for the player program; the Windows player could not be built\n' >"$player"
  echo "demo: the Windows player could not be built; packing onto a stand-in program file ($player)"
fi

saver="$demo/lumaframer-samples.scr"
"$lumaframer" pack --player "$player" -o "$saver" "$root/samples/manifest.json"
echo
"$lumaframer" inspect "$saver"
# The slideshow played off screen on a virtual clock: half a minute of it on
# one contact sheet.
echo
"$lumaframer" render --saver "$saver" --seconds 30 --sheet "$demo/slideshow-sheet.png"

if [ "$player" = "$demo/stand-in-player.exe" ]; then
  echo "demo: nothing to play without the Windows player"
  exit 1
fi

# --- Playing it -----------------------------------------------------------------
title=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["title"])' "$root/samples/manifest.json")

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo
  echo "demo: playing \"$title\" full screen on $DISPLAY; move the mouse or press a key to end it"
  wine "$saver" /s
  exit 0
fi

# No display: a virtual one in a throwaway Wine environment (scripts/wine-env.sh).
source "$root/scripts/wine-env.sh"
trap lf_wine_stop EXIT
echo
echo "demo: no display here; playing \"$title\" on a virtual display"
lf_wine_start
# No sound card either: the sound device writes what it plays into files
# (one per track played, sound.raw, sound.raw.0001...), so the demo can tell
# that the music played.
rm -f "$demo"/sound.raw*
printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw"; truncate false }\n' \
  "$demo/sound.raw" >"$HOME/.asoundrc"
xdotool mousemove 10 10
wine "$saver" /s >/dev/null 2>&1 &
run=$!
shown=0
for _ in $(seq 300); do
  if xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | grep -qE ' [0-9]{3,}x[0-9]{3,}\+'; then
    shown=1
    break
  fi
  kill -0 "$run" 2>/dev/null || break
  sleep 0.1
done
if [ $shown -eq 0 ]; then
  echo "demo: the screen saver did not appear"
  exit 1
fi
# Let it run a little before the picture is taken.
sleep "${LF_DEMO_SECONDS:-8}"
screenshot="$demo/screenshot.png"
import -window root "$screenshot"
# A mouse move ends the run, as it would on a desktop.
xdotool mousemove 400 400
for _ in $(seq 100); do kill -0 "$run" 2>/dev/null || break; sleep 0.1; done
kill "$run" 2>/dev/null || true
echo "demo: the screen saver ran full screen on a virtual display; screenshot: $screenshot"
sound=$(cat "$demo"/sound.raw* 2>/dev/null | wc -c)
echo "demo: the music played $sound bytes of sound into $demo/sound.raw*"
