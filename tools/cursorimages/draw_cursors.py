#!/usr/bin/env python3
"""Draws the client's own cursor images (black shapes with a white outline on
transparency) for the shapes Windows has no system cursor of (split bars, open and
closed hands, drag arrows). Run it to remake
libraries/gui/src/zapp/cursors/."""
import math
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


def circle(cx, cy, r, steps=24):
    return [(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps)) for i in range(steps)]


def rect(x1, y1, x2, y2):
    return [(x1, y1), (x2, y1), (x2, y2), (x1, y2)]


def finger(x1, x2, top, bottom):
    # A bar with a rounded tip.
    r = (x2 - x1) / 2.0
    return [rect(x1, top + r, x2, bottom), circle(x1 + r, top + r, r, 12)]


def hand(open_fingers):
    # In the pixels of a 32-pixel cursor; the palm's middle is the hot spot (10, 12).
    palm = [rect(4.5, 11, 17.5, 19), circle(11, 18.5, 6.5), rect(7, 19, 15, 23)]
    if open_fingers:
        tops = [5, 3, 3.5, 6]
        thumb = [[(1.5, 11.5), (3.5, 10), (7, 14.5), (5, 17)]]
    else:
        tops = [9, 8, 8, 9]
        thumb = [[(2.5, 14), (4.5, 12.5), (8, 15.5), (6, 17.5)]]
    fingers = []
    for i, top in enumerate(tops):
        x1 = 4.5 + i * 3.35
        fingers += finger(x1, x1 + 2.6, top, 13)
    return palm + fingers + thumb, []


ARROW = [(0, 0), (0, 16), (4, 12.5), (7, 19), (9.2, 18), (6.3, 11.5), (11.3, 11.5)]


def drag(kind):
    # The arrow with a small sheet beside it; the tip is the hot spot (0, 0).
    black = [ARROW, rect(12, 15, 24, 27)]
    if kind == "copy":
        white = [rect(17, 17, 19, 25), rect(14, 20, 22, 22)]
    elif kind == "move":
        white = [rect(14, 17, 22, 25)]
    else:
        white = [[(14.5, 24.5), (19, 20), (17, 18), (22.5, 17), (21.5, 22.5), (20.5, 21), (16, 25.5)]]
    return black, white


def draw(polys, size, hot, radius, cut=(), scale=None):
    fill = [[False] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if scale:
                u, v = (x + 0.5) / scale, (y + 0.5) / scale
            else:
                u, v = (x + 0.5 - hot[0] - 0.5) / radius, (y + 0.5 - hot[1] - 0.5) / radius
            if any(inside(p, u, v) for p in polys):
                fill[y][x] = "white" if any(inside(p, u, v) for p in cut) else True
    pixels = []
    for y in range(size):
        for x in range(size):
            if fill[y][x] is True:
                pixels += [0, 0, 0, 255]
            elif fill[y][x] or any(0 <= y + dy < size and 0 <= x + dx < size and fill[y + dy][x + dx]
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
    for size in SIZES:
        scale = size / 32.0
        for name, shape in (("openhandcursor", hand(True)), ("closedhandcursor", hand(False)),
                            ("dragcopycursor", drag("copy")), ("dragmovecursor", drag("move")),
                            ("draglinkcursor", drag("link"))):
            black, white = shape
            png(os.path.join(folder, "%s_%d.png" % (name, size)), size, size,
                draw(black, size, None, None, white, scale))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..",
                                                             "libraries", "gui", "src", "zapp", "cursors"))
