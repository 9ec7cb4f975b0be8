#!/usr/bin/env bash
# Makes the sample content of the demo and the tests: a few pictures in
# JPEG, PNG and BMP with distinct colours and shapes, a short clip (an AVI
# of our own, make_clip.py), a mask, a background, a preview picture and a
# short synthesised sound. Uses ImageMagick's
# convert and python3; the results are committed, so this only needs to run
# again when the samples change.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p pictures

im() { /usr/bin/convert "$@"; }
# Leave out timestamps so that the files come out the same on every run.
png_opts=(-depth 8 -strip -define png:exclude-chunks=date,time)

im -size 400x300 gradient:'#ff8a00-#c81e1e' -fill '#ffe14d' -draw 'circle 200,150 200,70' \
   -strip -quality 80 pictures/01-sun.jpg
im -size 400x300 xc:'#1e8c3c' -fill '#b4f07a' -draw 'rectangle 120,70 280,230' \
   "${png_opts[@]}" pictures/02-square.png
im -size 320x240 xc:'#1e46c8' -fill '#8cd2ff' -draw 'polygon 160,30 290,210 30,210' \
   -type palette -compress none -strip BMP3:pictures/03-triangle.bmp
im -size 400x300 xc:'#6e2896' -fill '#f0c8ff' -draw 'rectangle 0,0 399,49' -draw 'rectangle 0,125 399,174' \
   -draw 'rectangle 0,250 399,299' -strip -quality 80 pictures/04-stripes.jpg

# Mask: white shows the picture, black hides it.
im -size 200x150 xc:black -fill white -draw 'ellipse 100,75 90,65 0,360' "${png_opts[@]}" mask-oval.png
im -size 64x64 pattern:checkerboard -fill '#404040' -colorize 60% "${png_opts[@]}" background.png
im -size 152x112 gradient:'#ff8a00-#1e46c8' -type truecolor -strip BMP3:preview.bmp

python3 - <<'PY'
# A short chime: three rising notes, 8-bit mono at 11025 Hz.
import math, struct, wave
rate = 11025
frames = bytearray()
for note in (523.25, 659.25, 783.99):
    n = int(rate * 0.35)
    for i in range(n):
        fade = 1.0 - i / n
        v = math.sin(2 * math.pi * note * i / rate) * fade * 0.6
        frames.append(int(128 + 127 * v))
with wave.open("chime.wav", "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(1)
    w.setframerate(rate)
    w.writeframes(bytes(frames))
PY
python3 make_clip.py pictures/05-bounce.avi
du -ch pictures/* mask-oval.png background.png preview.bmp chime.wav | tail -1
