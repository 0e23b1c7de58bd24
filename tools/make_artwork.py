#!/usr/bin/python3
"""Draws the installer's raster artwork: the figure picture qf_brellum.png and
the bundle folder icon Plugin.ico that the VST3 and AAX archives carry.

Pure Python with a tiny anti-aliased shape rasteriser, so the output depends
on nothing but this file and zlib, and rebuilds are byte-identical.

Usage: make_artwork.py [RESOURCES_DIR]
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# Shapes: each gives the signed distance in pixels from a point to its edge
# (negative inside) and a bounding box, so coverage is clamp (0.5 - d).


class Circle:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r
        self.box = (cx - r, cy - r, cx + r, cy + r)

    def distance(self, x, y):
        return math.hypot(x - self.cx, y - self.cy) - self.r


class Ring:
    def __init__(self, cx, cy, r, width):
        self.cx, self.cy, self.r, self.half = cx, cy, r, width / 2
        outer = r + width / 2
        self.box = (cx - outer, cy - outer, cx + outer, cy + outer)

    def distance(self, x, y):
        return abs(math.hypot(x - self.cx, y - self.cy) - self.r) - self.half


class RoundRect:
    def __init__(self, x0, y0, x1, y1, radius):
        self.cx, self.cy = (x0 + x1) / 2, (y0 + y1) / 2
        self.hx, self.hy = (x1 - x0) / 2, (y1 - y0) / 2
        self.r = radius
        self.box = (x0, y0, x1, y1)

    def distance(self, x, y):
        qx = abs(x - self.cx) - self.hx + self.r
        qy = abs(y - self.cy) - self.hy + self.r
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - self.r


class Capsule:
    """A line segment with round ends."""

    def __init__(self, x0, y0, x1, y1, width):
        self.a, self.b, self.half = (x0, y0), (x1, y1), width / 2
        h = width / 2
        self.box = (min(x0, x1) - h, min(y0, y1) - h, max(x0, x1) + h, max(y0, y1) + h)

    def distance(self, x, y):
        ax, ay = self.a
        bx, by = self.b
        px, py = x - ax, y - ay
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - dx * t, py - dy * t) - self.half


class HalfDisc:
    """The upper half of a disc, flat side at cy (an umbrella canopy)."""

    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r
        self.box = (cx - r, cy - r, cx + r, cy)

    def distance(self, x, y):
        return max(math.hypot(x - self.cx, y - self.cy) - self.r, y - self.cy)


class Scallops:
    """A row of count lower half discs hanging side by side from the line at
    cy, together as wide as 2 * half_width (the hem of a canopy)."""

    def __init__(self, cx, cy, half_width, count):
        self.cx, self.cy, self.w, self.n = cx, cy, half_width, count
        self.sr = half_width / count
        self.box = (cx - half_width, cy, cx + half_width, cy + self.sr)

    def distance(self, x, y):
        best = float("inf")
        for i in range(self.n):
            sx = self.cx - self.w + self.sr * (2 * i + 1)
            best = min(best, math.hypot(x - sx, y - self.cy) - self.sr)
        return max(best, self.cy - y)


class Minus:
    """Shape a with shape b cut out of it."""

    def __init__(self, a, b):
        self.a, self.b = a, b
        self.box = a.box

    def distance(self, x, y):
        return max(self.a.distance(x, y), -self.b.distance(x, y))


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i : i + 2], 16) / 255 for i in (0, 2, 4))


def render(size, layers, scale=1.0):
    """Paints (shape, colour) layers in order over a transparent canvas of
    size x size pixels. Shape coordinates are multiplied by scale. Returns
    premultiplied-free RGBA rows as bytearrays."""
    rgba = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    for shape, colour in layers:
        r, g, b = hex_colour(colour)
        x0, y0, x1, y1 = shape.box
        ix0 = max(0, int(math.floor(x0 * scale)) - 1)
        iy0 = max(0, int(math.floor(y0 * scale)) - 1)
        ix1 = min(size, int(math.ceil(x1 * scale)) + 2)
        iy1 = min(size, int(math.ceil(y1 * scale)) + 2)
        for py in range(iy0, iy1):
            sy = (py + 0.5) / scale
            row = py * size
            for px in range(ix0, ix1):
                d = shape.distance((px + 0.5) / scale, sy) * scale
                a = 0.5 - d
                if a <= 0.0:
                    continue
                if a > 1.0:
                    a = 1.0
                dst = rgba[row + px]
                da = dst[3]
                oa = a + da * (1.0 - a)
                if oa > 0:
                    k = da * (1.0 - a)
                    dst[0] = (r * a + dst[0] * k) / oa
                    dst[1] = (g * a + dst[1] * k) / oa
                    dst[2] = (b * a + dst[2] * k) / oa
                dst[3] = oa
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            c = rgba[py * size + px]
            if c[3] <= 0.0:
                row += b"\0\0\0\0"
            else:
                row += bytes(min(255, int(v * 255 + 0.5)) for v in c)
        rows.append(row)
    return rows


def png_bytes(rows):
    """8-bit RGBA PNG, no filtering, maximum compression."""
    height, width = len(rows), len(rows[0]) // 4
    raw = b"".join(b"\0" + bytes(r) for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# ---------------------------------------------------------------------------
# The bundle icon: a blue rounded tile with a white synth knob.


def icon_layers():
    """Drawn on a 256-unit grid."""
    return [
        (RoundRect(8, 8, 248, 248, 52), "#1E4FB8"),
        (RoundRect(20, 20, 236, 236, 42), "#2F6FE0"),
        (Ring(128, 128, 74, 18), "#FFFFFF"),
        (Circle(128, 128, 46), "#CFE0FF"),
        (Capsule(128, 128, 166, 90, 16), "#1E4FB8"),
        (Capsule(58, 206, 82, 206, 12), "#FFFFFF"),
        (Capsule(174, 206, 198, 206, 12), "#FFFFFF"),
    ]


def bmp_icon_image(rows):
    """An icon directory image as a 32-bit bottom-up DIB with its AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            r, g, b, a = row[i : i + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            if row[x * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def plugin_icon():
    """Plugin.ico: 16, 32 and 48 pixels as bitmaps, 256 pixels as PNG."""
    images = []
    for size in (16, 32, 48, 256):
        rows = render(size, icon_layers(), size / 256)
        data = png_bytes(rows) if size == 256 else bmp_icon_image(rows)
        images.append((size, data))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


# ---------------------------------------------------------------------------
# The figure: a round little character walking under an umbrella.


def figure_layers():
    deep, mid, light, pale = "#173E8C", "#2C66D6", "#5B93F2", "#A9C8FF"
    return [
        # umbrella: canopy with a scalloped hem, a lighter middle panel,
        # tip, and a handle ending in a hook
        (HalfDisc(512, 330, 300), mid),
        (Scallops(512, 329, 300, 4), mid),
        (HalfDisc(512, 330, 118), light),
        (Circle(512, 24, 18), deep),
        (Capsule(512, 330, 512, 700, 22), deep),
        (Minus(Ring(482, 700, 30, 22), RoundRect(440, 650, 530, 700, 0)), deep),
        # the figure, walking beside the handle: legs, body, arms
        (Capsule(590, 800, 560, 930, 46), deep),
        (Capsule(670, 800, 710, 925, 46), deep),
        (Capsule(530, 935, 570, 935, 40), deep),
        (Capsule(700, 930, 745, 930, 40), deep),
        (RoundRect(515, 570, 745, 850, 110), mid),
        (Capsule(575, 660, 512, 640, 44), deep),
        (Capsule(715, 670, 765, 770, 44), deep),
        # head with eyes, mouth and cheeks
        (Circle(630, 500, 105), light),
        (Circle(600, 490, 14), deep),
        (Circle(670, 490, 14), deep),
        (Capsule(615, 545, 655, 545, 10), deep),
        (Circle(565, 530, 16), pale),
        (Circle(705, 530, 16), pale),
        # rain
        (Capsule(170, 420, 160, 470, 14), light),
        (Capsule(230, 560, 220, 610, 14), light),
        (Capsule(150, 700, 140, 750, 14), light),
        (Capsule(860, 430, 850, 480, 14), light),
        (Capsule(800, 580, 790, 630, 14), light),
        (Capsule(880, 720, 870, 770, 14), light),
    ]


def main(resources_dir):
    png = png_bytes(render(1024, figure_layers()))
    path = os.path.join(resources_dir, "qf_brellum.png")
    with open(path, "wb") as f:
        f.write(png)
    print(f"wrote {path} ({len(png)} bytes)")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
