#!/usr/bin/env python3
"""Writes small AVI clips that Windows and Wine both play: 8-bit RLE frames
(Microsoft RLE) or uncompressed 32-bit frames, one video stream, every frame
a key frame, with the index that players look for.

Run as a program, it writes the sample clip: a ball bouncing over a dark
band of colours, in RLE. The end-to-end tests import write_avi for clips of
their own.
"""

import math
import struct
import sys


def _chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def _list(kind, data):
    return _chunk(b"LIST", kind + data)


def _rle8(rows):
    """Microsoft RLE of 8-bit rows given top-down: runs of one index, each row
    ended, the bitmap ended; rows are stored bottom-up."""
    out = bytearray()
    for row in reversed(rows):
        x = 0
        while x < len(row):
            n = 1
            while x + n < len(row) and n < 255 and row[x + n] == row[x]:
                n += 1
            out += bytes((n, row[x]))
            x += n
        out += b"\0\0"
    out[-2:] = b"\0\1"  # the last row's end becomes the bitmap's end
    return bytes(out)


def _bgra(rows):
    """Uncompressed 32-bit rows, bottom-up; rows are lists of (r, g, b)."""
    return b"".join(bytes(v for r, g, b in row for v in (b, g, r, 0)) for row in reversed(rows))


def write_avi(path, width, height, fps, frames, palette=None):
    """frames: a list of frames, each a list of rows top-down. With a palette
    (up to 256 (r, g, b) colours) rows hold palette indexes and frames are
    RLE-coded; without one rows hold (r, g, b) colours, stored as 32 bits."""
    rle = palette is not None
    data = [_rle8(f) if rle else _bgra(f) for f in frames]
    biggest = max(len(d) for d in data)
    us_per_frame = round(1000000 / fps)

    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in (palette or []))
    bits, compression = (8, 1) if rle else (32, 0)
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression,
                       biggest, 0, 0, len(palette or []), 0) + colours
    handler = b"mrle" if rle else b"DIB "
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", handler, 0, 0, 0, 0, 1, fps, 0,
                       len(frames), biggest, 0xFFFFFFFF, 0, 0, 0, width, height)
    avih = struct.pack("<IIIIIIIIII16x", us_per_frame, biggest * fps, 0, 0x10, len(frames), 0, 1,
                       biggest, width, height)
    hdrl = _list(b"hdrl", _chunk(b"avih", avih) + _list(b"strl", _chunk(b"strh", strh) + _chunk(b"strf", strf)))

    kind = b"00dc" if rle else b"00db"
    movi = bytearray(b"movi")
    index = bytearray()
    for d in data:
        index += struct.pack("<4sIII", kind, 0x10, len(movi), len(d))  # key frame, offset from "movi"
        movi += _chunk(kind, d)
    body = b"AVI " + hdrl + _chunk(b"LIST", bytes(movi)) + _chunk(b"idx1", bytes(index))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def sample_clip(path):
    """Two seconds at 15 frames a second, 160 x 120: an orange ball bouncing
    across bands of blue."""
    width, height, fps, count = 160, 120, 15, 30
    palette = [(16, 24, 48), (24, 40, 80), (32, 56, 112), (255, 138, 0), (255, 225, 77)]
    frames = []
    for i in range(count):
        t = i / count
        cx = 16 + (width - 32) * t
        cy = height - 16 - abs(math.sin(math.pi * 2 * t)) * (height - 32)
        rows = []
        for y in range(height):
            band = min(2, y * 3 // height)
            row = []
            for x in range(width):
                d = (x - cx) ** 2 + (y - cy) ** 2
                row.append(4 if d < 64 else 3 if d < 196 else band)
            rows.append(row)
        frames.append(rows)
    write_avi(path, width, height, fps, frames, palette)


if __name__ == "__main__":
    sample_clip(sys.argv[1] if len(sys.argv) > 1 else "clip.avi")
