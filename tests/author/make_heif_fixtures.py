#!/usr/bin/env python3
"""Makes the HEIC and AVIF pictures the tests pack: source.png (40 x 30,
smooth ramps that lossy coding keeps close), and that picture encoded by
Debian's heif-enc as phone.heic and web.avif. The Windows command reads such
files but cannot make them, so they are made on the build machine.

    make_heif_fixtures.py HEIF_ENC OUTPUT_FOLDER
"""

import os
import struct
import subprocess
import sys
import zlib

WIDTH, HEIGHT = 40, 30


def pixel(x, y):
    return (40 + x * 4, 30 + y * 6, 60 + (x + y) * 2)


def png(width, height, pixel_at):
    """A 24-bit RGB PNG: heif-enc mis-encodes palette pictures."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel_at(x, y)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def main():
    heif_enc, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    source = os.path.join(out, "source.png")
    with open(source, "wb") as f:
        f.write(png(WIDTH, HEIGHT, pixel))
    # Bookworm's AV1 encoder fails without an explicit chroma subsampling.
    for name, extra in (("phone.heic", []), ("web.avif", ["-A", "-p", "chroma=420"])):
        subprocess.run([heif_enc, "-q", "95", *extra, "-o", os.path.join(out, name), source],
                       check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
