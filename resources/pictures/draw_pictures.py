#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Quarrix's tool-bar pictures and program icon as PNG files, and the
icon as an SVG too.

The files sit beside this script and are checked in, so a build needs neither
Python nor an image tool; run this again after changing a picture.

Tool-bar pictures are 16 x 16 pixel art, one character per pixel, so every
pixel is deliberate at the size they are shown. Each has a dark outline and
light fills, which keeps it readable on light and on dark themes alike. The
program icon is drawn from shapes at every size it is installed in, and
as an SVG of the same shapes for the scalable icon.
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
# Shapes live in the unit square and are painted back to front. Each gives a
# signed distance (negative inside), which the PNGs sample 5 x 5 times per
# pixel, and the same shape as an SVG element for the scalable icon; growing
# a shape by a width gives its outline in both.

SVG_SCALE = 256  # the SVG's units per side of the unit square


def svg_number(value):
    return ("%.3f" % (value * SVG_SCALE)).rstrip("0").rstrip(".")


class RoundedRect:
    def __init__(self, x0, y0, x1, y1, radius):
        self.box, self.radius = (x0, y0, x1, y1), radius

    def grown(self, by):
        x0, y0, x1, y1 = self.box
        return RoundedRect(x0 - by, y0 - by, x1 + by, y1 + by, self.radius + by)

    def distance(self, x, y):
        x0, y0, x1, y1 = self.box
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hx, hy = (x1 - x0) / 2 - self.radius, (y1 - y0) / 2 - self.radius
        dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(dx, 0), max(dy, 0))
        return outside + min(max(dx, dy), 0) - self.radius

    def svg(self, paint):
        x0, y0, x1, y1 = self.box
        return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (
            svg_number(x0), svg_number(y0), svg_number(x1 - x0), svg_number(y1 - y0),
            svg_number(self.radius), paint.fill())


class Circle:
    def __init__(self, cx, cy, radius):
        self.cx, self.cy, self.radius = cx, cy, radius

    def grown(self, by):
        return Circle(self.cx, self.cy, self.radius + by)

    def distance(self, x, y):
        return math.hypot(x - self.cx, y - self.cy) - self.radius

    def svg(self, paint):
        return '<circle cx="%s" cy="%s" r="%s" %s/>' % (
            svg_number(self.cx), svg_number(self.cy), svg_number(self.radius), paint.fill())


class Ring:
    def __init__(self, cx, cy, radius, half_width):
        self.cx, self.cy, self.radius, self.half_width = cx, cy, radius, half_width

    def grown(self, by):
        return Ring(self.cx, self.cy, self.radius, self.half_width + by)

    def distance(self, x, y):
        return abs(math.hypot(x - self.cx, y - self.cy) - self.radius) - self.half_width

    def svg(self, paint):
        return '<circle cx="%s" cy="%s" r="%s" fill="none" stroke-width="%s" %s/>' % (
            svg_number(self.cx), svg_number(self.cy), svg_number(self.radius),
            svg_number(2 * self.half_width), paint.stroke())


class Capsule:
    def __init__(self, ax, ay, bx, by, radius):
        self.ends, self.radius = (ax, ay, bx, by), radius

    def grown(self, by):
        return Capsule(*self.ends, self.radius + by)

    def distance(self, x, y):
        ax, ay, bx, by = self.ends
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - self.radius

    def svg(self, paint):
        ax, ay, bx, by = self.ends
        return ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke-width="%s" '
                'stroke-linecap="round" %s/>') % (
            svg_number(ax), svg_number(ay), svg_number(bx), svg_number(by),
            svg_number(2 * self.radius), paint.stroke())


class Paint(tuple):
    """An RGBA colour, 0 to 255 each."""

    def _attributes(self, kind):
        text = '%s="#%02x%02x%02x"' % (kind, *self[:3])
        if self[3] != 255:
            text += ' %s-opacity="%s"' % (kind, ("%.3f" % (self[3] / 255)).rstrip("0"))
        return text

    def fill(self):
        return self._attributes("fill")

    def stroke(self):
        return self._attributes("stroke")


OUTLINE = Paint((0x4A, 0x2E, 0x08, 255))
LENS_RIM = Paint((0x1F, 0x4E, 0xA8, 255))

folder_back = RoundedRect(0.06, 0.14, 0.78, 0.80, 0.05)
folder_tab = RoundedRect(0.06, 0.09, 0.36, 0.24, 0.04)
folder_front = RoundedRect(0.06, 0.28, 0.78, 0.80, 0.04)
lens = Circle(0.60, 0.56, 0.22)
lens_rim = Ring(0.60, 0.56, 0.22, 0.045)
handle = Capsule(0.76, 0.72, 0.92, 0.88, 0.055)

ICON_LAYERS = [
    (folder_back.grown(0.025), OUTLINE),
    (folder_tab.grown(0.025), OUTLINE),
    (folder_back, Paint((0xD9, 0x94, 0x24, 255))),
    (folder_tab, Paint((0xD9, 0x94, 0x24, 255))),
    (folder_front.grown(0.02), OUTLINE),
    (folder_front, Paint((0xF6, 0xC0, 0x4E, 255))),
    (handle.grown(0.02), Paint((0x10, 0x10, 0x10, 255))),
    (handle, Paint((0x3A, 0x3A, 0x3A, 255))),
    (lens, Paint((0xDD, 0xEC, 0xFF, 230))),
    (lens_rim.grown(0.015), Paint((0x10, 0x24, 0x50, 255))),
    (lens_rim, LENS_RIM),
]
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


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
                        hits += shape.distance(x, y) < 0
                if hits:
                    pixel = blend(pixel, colour, hits / samples ** 2)
            row += [round(pixel[0]), round(pixel[1]), round(pixel[2]), round(pixel[3] * 255)]
        rows.append(row)
    write_png(os.path.join(HERE, "quarrix-%d.png" % size), size, size, rows)


def draw_scalable_icon():
    elements = "\n".join("  " + shape.svg(paint) for shape, paint in ICON_LAYERS)
    svg = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n'
           '<!-- Drawn by draw_pictures.py from the shapes of the PNG icons. -->\n'
           '<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{0}" viewBox="0 0 {0} {0}">\n'
           '{1}\n</svg>\n').format(SVG_SCALE, elements)
    with open(os.path.join(HERE, "quarrix.svg"), "w") as out:
        out.write(svg)


if __name__ == "__main__":
    for name, art in PICTURES.items():
        draw_pixel_art(name, art)
    for size in ICON_SIZES:
        draw_icon(size)
    draw_scalable_icon()
