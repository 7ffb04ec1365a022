#!/usr/bin/env python3
"""Draws the client's own cursor images (black shapes with a white outline on
transparency) for the shapes Windows has no system cursor of. Run it to remake
libraries/gui/src/zapp/cursors/."""
import os
import struct
import sys
import zlib

SIZES = {32: (11, 11), 48: (16, 17), 64: (22, 22)}


def png(path, width, height, pixels):
    raw = b"".join(b"\0" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def inside(poly, x, y):
    hit = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[i - 1]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            hit = not hit
    return hit


def split_polys():
    # Two bars with an arrow to each side, in units of the cursor's radius.
    bars = [[(-0.2, -0.85), (-0.06, -0.85), (-0.06, 0.85), (-0.2, 0.85)],
            [(0.06, -0.85), (0.2, -0.85), (0.2, 0.85), (0.06, 0.85)]]
    left = [(-1.0, 0.0), (-0.6, -0.4), (-0.6, -0.12), (-0.28, -0.12), (-0.28, 0.12), (-0.6, 0.12), (-0.6, 0.4)]
    right = [(-x, y) for x, y in left]
    return bars + [left, right]


def draw(polys, size, hot, radius):
    fill = [[False] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            u, v = (x + 0.5 - hot[0] - 0.5) / radius, (y + 0.5 - hot[1] - 0.5) / radius
            fill[y][x] = any(inside(p, u, v) for p in polys)
    pixels = []
    for y in range(size):
        for x in range(size):
            if fill[y][x]:
                pixels += [0, 0, 0, 255]
            elif any(0 <= y + dy < size and 0 <= x + dx < size and fill[y + dy][x + dx]
                     for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                pixels += [255, 255, 255, 255]
            else:
                pixels += [0, 0, 0, 0]
    return pixels


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for size, hot in SIZES.items():
        radius = hot[0] - 1
        h = split_polys()
        v = [[(y, x) for x, y in p] for p in h]
        png(os.path.join(folder, "splithcursor_%d.png" % size), size, size, draw(h, size, hot, radius))
        png(os.path.join(folder, "splitvcursor_%d.png" % size), size, size, draw(v, size, hot, radius))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..",
                                                             "libraries", "gui", "src", "zapp", "cursors"))
