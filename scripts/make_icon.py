#!/usr/bin/env python3
"""Makes the player's icon, saver/lumaframer.ico: a golden picture frame
holding a small landscape, with a second picture behind it (a slideshow), at
the sizes Windows asks for (16, 20, 24, 32, 40, 48, 64 and 256 pixels; the
256-pixel picture PNG-compressed, the others as 32-bit bitmaps with their
masks). Python's standard library only.

    scripts/make_icon.py [OUTPUT]      (default: saver/lumaframer.ico)
"""

import os
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
# From this size up the icon shows the second picture behind the frame.
STACK_FROM = 32


def rounded_box(x, y, box, radius):
    """Whether (x, y) lies in the box (left, top, right, bottom) with rounded corners."""
    left, top, right, bottom = box
    if not (left <= x < right and top <= y < bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def in_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


class Design:
    """The icon in unit coordinates (0..1 across, y down), for one size."""

    def __init__(self, stacked):
        self.stacked = stacked
        if stacked:
            self.back = (0.30, 0.05, 0.97, 0.64)
            self.front = (0.03, 0.27, 0.80, 0.94)
            self.border = 0.085
        else:
            self.back = None
            self.front = (0.0, 0.125, 1.0, 0.875)
            self.border = 0.125
        left, top, right, bottom = self.front
        self.inner = (left + self.border, top + self.border, right - self.border, bottom - self.border)

    def color(self, x, y):
        """(r, g, b, a) at (x, y), a from 0 to 1; painted back to front."""
        if rounded_box(x, y, self.front, 0.04):
            return self.front_color(x, y)
        if self.stacked:
            # The front frame's soft shadow on what lies behind it.
            shadow = rounded_box(x - 0.025, y - 0.025, self.front, 0.04)
            if rounded_box(x, y, self.back, 0.03):
                paper = self.back_color(x, y)
                return mix(paper, (0, 0, 0, 1), 0.35) if shadow else paper
            if shadow:
                return (0, 0, 0, 0.35)
        return (0, 0, 0, 0)

    def back_color(self, x, y):
        left, top, right, bottom = self.back
        edge = 0.035
        if not (left + edge <= x < right - edge and top + edge <= y < bottom - edge):
            return (236, 238, 244, 1)
        # The picture behind: an evening sea.
        if y > top + (bottom - top) * 0.62:
            return (40, 78, 150, 1)
        return mix((232, 120, 70, 1), (250, 196, 110, 1), (y - top) / (bottom - top))

    def front_color(self, x, y):
        left, top, right, bottom = self.inner
        if not (left <= x < right and top <= y < bottom):
            # Gilded wood, lighter at the top left, with a darker inner lip.
            f = self.front
            t = ((x - f[0]) / (f[2] - f[0]) + (y - f[1]) / (f[3] - f[1])) / 2
            lip = self.border * 0.3
            wood = mix((236, 184, 72, 1), (166, 104, 30, 1), t)
            near = left - lip <= x < right + lip and top - lip <= y < bottom + lip
            return mix(wood, (90, 54, 16, 1), 0.55) if near else wood
        w, h = right - left, bottom - top
        u, v = (x - left) / w, (y - top) / h
        if in_ellipse(u, v, 0.72, 0.30, 0.17, 0.17 * w / h):
            return (255, 206, 40, 1)
        if in_ellipse(u, v, 0.22, 1.05, 0.62, 0.48):
            return (86, 170, 76, 1)
        if in_ellipse(u, v, 0.85, 1.10, 0.50, 0.45):
            return (52, 132, 56, 1)
        return mix((60, 128, 222, 1), (168, 214, 250, 1), v)


def render(size):
    """Rows of (r, g, b, a) bytes, top-down, averaged over samples per pixel."""
    design = Design(size >= STACK_FROM)
    samples = 4 if size >= 64 else 8
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(samples):
                y = (py + (sy + 0.5) / samples) / size
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    cr, cg, cb, ca = design.color(x, y)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            n = samples * samples
            if a > 0:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def dib(rows, size):
    """A 32-bit bitmap of an icon: its header (twice the height, for the
    mask), the pixels bottom-up in BGRA order, then the 1-bit mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = row[4 * x:4 * x + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def icon():
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png(rows, size) if size >= 256 else dib(rows, size)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "saver", "lumaframer.ico")
    with open(path, "wb") as f:
        f.write(icon())
    print(path)


if __name__ == "__main__":
    main()
