#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Quarrix's tool-bar pictures and program icon as PNG files.

The PNGs sit beside this script and are checked in, so a build needs neither
Python nor an image tool; run this again after changing a picture.

Tool-bar pictures are 16 x 16 pixel art, one character per pixel, so every
pixel is deliberate at the size they are shown. Each has a dark outline and
light fills, which keeps it readable on light and on dark themes alike. The
program icon is drawn from shapes at every size it is installed in.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

PALETTE = {
    ".": None,
    "K": (0x2B, 0x2B, 0x2B),  # outline
    "W": (0xFF, 0xFF, 0xFF),  # paper, window body
    "L": (0xDC, 0xDC, 0xDC),  # shade
    "M": (0x8C, 0x8C, 0x8C),  # text lines, metal
    "S": (0xB4, 0xBA, 0xC2),  # blade steel
    "B": (0x2F, 0x6F, 0xD6),  # title bar of the front window
    "b": (0x8F, 0xB4, 0xEA),  # title bar of a window behind
    "R": (0xD8, 0x3A, 0x2F),  # scissor handles
    "Y": (0xC0, 0x86, 0x3E),  # clipboard board
    "O": (0xF4, 0xB9, 0x2C),  # spark of something new
}

PICTURES = {
    "cut": """
................
...KS......SK...
...KS......SK...
....KS....SK....
....KS....SK....
.....KS..SK.....
.....KS..SK.....
......KSSK......
.......KK.......
......RKKR......
..RRRRR..RRRRR..
.RR...R..R...RR.
.R....R..R....R.
.R....R..R....R.
.RR..RR..RR..RR.
..RRRR....RRRR..
""",
    "copy": """
KKKKKKK.........
KWWWWWK.........
KWMMMWK.........
KWWWWWK.........
KWMMKKKKKKK.....
KWWWKWWWWWKK....
KWMMKWMMMWKWK...
KWWWKWWWWWKKKK..
KWMMKWMMMMMMWK..
KKKKKWWWWWWWWK..
....KWMMMMMMWK..
....KWWWWWWWWK..
....KWMMMMMWWK..
....KWWWWWWWWK..
....KKKKKKKKKK..
................
""",
    "paste": """
.....KKKK.......
.KKKKKMMKKKKK...
.KYYKMMMMKYYK...
.KYYKKKKKKYYK...
.KYYYYYYYYYYK...
.KYYYYKKKKKKKKK.
.KYYYYKWWWWWWWK.
.KYYYYKWMMMMMWK.
.KYYYYKWWWWWWWK.
.KYYYYKWMMMMWWK.
.KYYYYKWWWWWWWK.
.KYYYYKWMMMMMWK.
.KYYYYKWWWWWWWK.
.KKKKKKWWWWWWWK.
......KKKKKKKKK.
................
""",
    "new": """
.............O..
..KKKKKKKK..OOO.
..KWWWWWWKK..O..
..KWWWWWWKLK....
..KWWWWWWKLLK...
..KWWWWWWKKKKK..
..KWWWWWWWWWWK..
..KWWWWWWWWWWK..
..KWWWWWWWWWWK..
..KWWWWWWWWWWK..
..KWWWWWWWWWWK..
..KWWWWWWWWWWK..
..KWWWWWWWWWWK..
..KWWWWWWWWWWK..
..KKKKKKKKKKKK..
................
""",
    "tile_horizontal": """
................
KKKKKKKKKKKKKKKK
KBBBBBBBBBBBBBBK
KWWWWWWWWWWWWWWK
KWWWWWWWWWWWWWWK
KWWWWWWWWWWWWWWK
KKKKKKKKKKKKKKKK
................
................
KKKKKKKKKKKKKKKK
KbbbbbbbbbbbbbbK
KWWWWWWWWWWWWWWK
KWWWWWWWWWWWWWWK
KWWWWWWWWWWWWWWK
KKKKKKKKKKKKKKKK
................
""",
    "tile_vertical": """
................
KKKKKKK..KKKKKKK
KBBBBBK..KbbbbbK
KWWWWWK..KWWWWWK
KWWWWWK..KWWWWWK
KWWWWWK..KWWWWWK
KWWWWWK..KWWWWWK
KWWWWWK..KWWWWWK
KWWWWWK..KWWWWWK
KWWWWWK..KWWWWWK
KWWWWWK..KWWWWWK
KWWWWWK..KWWWWWK
KWWWWWK..KWWWWWK
KWWWWWK..KWWWWWK
KKKKKKK..KKKKKKK
................
""",
    "cascade": """
KKKKKKKKKK......
KbbbbbbbbK......
KWWKKKKKKKKKK...
KWWKbbbbbbbbK...
KWWKWWKKKKKKKKKK
KWWKWWKBBBBBBBBK
KWWKWWKWWWWWWWWK
KWWKWWKWWWWWWWWK
KKKKWWKWWWWWWWWK
...KWWKWWWWWWWWK
...KKKKWWWWWWWWK
......KWWWWWWWWK
......KWWWWWWWWK
......KWWWWWWWWK
......KKKKKKKKKK
................
""",
}


def write_png(path, width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def draw_pixel_art(name, art):
    lines = art.strip("\n").split("\n")
    assert len(lines) == 16 and all(len(line) == 16 for line in lines), name
    rows = []
    for line in lines:
        row = []
        for char in line:
            colour = PALETTE[char]
            row += [0, 0, 0, 0] if colour is None else [*colour, 255]
        rows.append(row)
    write_png(os.path.join(HERE, name + ".png"), 16, 16, rows)


# --- The program icon: a folder with a magnifying glass in front of it. ---
# Shapes are signed distance functions over the unit square (negative inside),
# painted back to front and sampled 5 x 5 times per pixel.

def rounded_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def distance(x, y):
        dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(dx, 0), max(dy, 0))
        return outside + min(max(dx, dy), 0) - radius
    return distance


def circle(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) - radius


def ring(cx, cy, radius, half_width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) - half_width


def capsule(ax, ay, bx, by, radius):
    def distance(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - radius
    return distance


def grown(shape, by):
    return lambda x, y: shape(x, y) - by


OUTLINE = (0x4A, 0x2E, 0x08, 255)
LENS_RIM = (0x1F, 0x4E, 0xA8, 255)

folder_back = rounded_rect(0.06, 0.14, 0.78, 0.80, 0.05)
folder_tab = rounded_rect(0.06, 0.09, 0.36, 0.24, 0.04)
folder_front = rounded_rect(0.06, 0.28, 0.78, 0.80, 0.04)
lens = circle(0.60, 0.56, 0.22)
lens_rim = ring(0.60, 0.56, 0.22, 0.045)
handle = capsule(0.76, 0.72, 0.92, 0.88, 0.055)

ICON_LAYERS = [
    (grown(folder_back, 0.025), OUTLINE),
    (grown(folder_tab, 0.025), OUTLINE),
    (folder_back, (0xD9, 0x94, 0x24, 255)),
    (folder_tab, (0xD9, 0x94, 0x24, 255)),
    (grown(folder_front, 0.02), OUTLINE),
    (folder_front, (0xF6, 0xC0, 0x4E, 255)),
    (grown(handle, 0.02), (0x10, 0x10, 0x10, 255)),
    (handle, (0x3A, 0x3A, 0x3A, 255)),
    (lens, (0xDD, 0xEC, 0xFF, 230)),
    (grown(lens_rim, 0.015), (0x10, 0x24, 0x50, 255)),
    (lens_rim, LENS_RIM),
]


def blend(under, over, coverage):
    alpha = over[3] / 255 * coverage
    out_alpha = alpha + under[3] * (1 - alpha)
    if out_alpha == 0:
        return (0.0, 0.0, 0.0, 0.0)
    colour = [(over[i] * alpha + under[i] * under[3] * (1 - alpha)) / out_alpha for i in range(3)]
    return (*colour, out_alpha)


def draw_icon(size):
    samples = 5
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            pixel = (0.0, 0.0, 0.0, 0.0)
            for shape, colour in ICON_LAYERS:
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        x = (px + (sx + 0.5) / samples) / size
                        y = (py + (sy + 0.5) / samples) / size
                        hits += shape(x, y) < 0
                if hits:
                    pixel = blend(pixel, colour, hits / samples ** 2)
            row += [round(pixel[0]), round(pixel[1]), round(pixel[2]), round(pixel[3] * 255)]
        rows.append(row)
    write_png(os.path.join(HERE, "quarrix-%d.png" % size), size, size, rows)


if __name__ == "__main__":
    for name, art in PICTURES.items():
        draw_pixel_art(name, art)
    for size in (16, 24, 32, 48, 64, 128):
        draw_icon(size)
