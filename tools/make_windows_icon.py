#!/usr/bin/python3
"""Draws the Windows application icon, platform/windows/qf_installer.ico, from
the install symbol in resources/icon_install.svg: the symbol in the top bar's
blue on a rounded square of the window's background colour.

The .ico holds the four images Windows picks from: 16, 32 and 48 pixels as
32-bit BMP images (with their AND masks) and 256 pixels as PNG. Only the
standard library is used, so the icon is rasterised here: the artwork is
polygons (M, L, H, V, Z path commands), filled with the non-zero rule as JUCE
fills them, with 8 x 8 samples per pixel.

Usage: make_windows_icon.py [OUTPUT.ico]
"""

import math
import os
import re
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SYMBOL_SVG = os.path.join(ROOT, "resources", "icon_install.svg")
DEFAULT_OUTPUT = os.path.join(ROOT, "platform", "windows", "qf_installer.ico")

BACKGROUND = (0x11, 0x11, 0x11)  # Palette::background
SYMBOL = (0x00, 0x94, 0xD8)  # Palette::accentBlue
SIZES = (16, 32, 48, 256)
SAMPLES = 8

# The square's corner radius and the symbol's margin, as fractions of the side.
CORNER = 0.18
MARGIN = 0.12


def read_polygons(path):
    """The closed polygons of every path in the SVG, in its viewBox units."""
    with open(path, encoding="utf-8") as stream:
        text = stream.read()
    view_box = [float(v) for v in re.search(r'viewBox="([^"]+)"', text).group(1).split()]
    polygons = []
    for data in re.findall(r'\sd="([^"]+)"', text):
        tokens = re.findall(r"[MLHVZmlhvz]|-?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?", data)
        current, x, y, command, i = [], 0.0, 0.0, None, 0
        while i < len(tokens):
            token = tokens[i]
            if token.isalpha():
                command = token
                i += 1
                if command in "Zz":
                    if current:
                        polygons.append(current)
                        x, y = current[0]
                    current = []
                continue
            relative = command.islower()
            c = command.upper()
            if c in "ML":
                dx, dy = float(tokens[i]), float(tokens[i + 1])
                i += 2
                x, y = (x + dx, y + dy) if relative else (dx, dy)
                if c == "M" and current:
                    polygons.append(current)
                    current = []
                current.append((x, y))
                if c == "M":
                    command = "l" if relative else "L"
            elif c == "H":
                x = x + float(tokens[i]) if relative else float(tokens[i])
                i += 1
                current.append((x, y))
            elif c == "V":
                y = y + float(tokens[i]) if relative else float(tokens[i])
                i += 1
                current.append((x, y))
            else:
                sys.exit(f"{path}: path command {command} is not supported")
        if current:
            polygons.append(current)
    return view_box, polygons


def rounded_square(size, radius, steps=12):
    """A rounded square as one polygon, in pixels."""
    points = []
    corners = ((size - radius, radius, -90), (size - radius, size - radius, 0), (radius, size - radius, 90), (radius, radius, 180))
    for cx, cy, start in corners:
        for k in range(steps + 1):
            a = math.radians(start + 90 * k / steps)
            points.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return points


def coverage(polygons, size):
    """Per pixel, the fraction of samples inside the polygons (non-zero rule)."""
    grid = [[0] * size for _ in range(size)]
    edges = []
    for polygon in polygons:
        for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
            if y0 != y1:
                edges.append((x0, y0, x1, y1, 1 if y1 > y0 else -1))
    for row in range(size * SAMPLES):
        sy = (row + 0.5) / SAMPLES
        crossings = []
        for x0, y0, x1, y1, direction in edges:
            if min(y0, y1) <= sy < max(y0, y1):
                crossings.append((x0 + (sy - y0) * (x1 - x0) / (y1 - y0), direction))
        crossings.sort()
        winding = 0
        line = grid[row // SAMPLES]
        for (xa, direction), (xb, _) in zip(crossings, crossings[1:] + [(0, 0)]):
            winding += direction
            if winding == 0:
                continue
            # Samples at (k + 0.5) / SAMPLES for k with xa <= that < xb.
            first = max(0, int(xa * SAMPLES - 0.5 + 0.999999))
            last = min(size * SAMPLES - 1, int(xb * SAMPLES - 0.5 - 1e-9))
            for k in range(first, last + 1):
                line[k // SAMPLES] += 1
    full = SAMPLES * SAMPLES
    return [[min(1.0, v / full) for v in line] for line in grid]


def render(size, view_box, symbol):
    """The icon as rows of (r, g, b, a) bytes, not premultiplied."""
    square = coverage([rounded_square(size, size * CORNER)], size)
    vx, vy, vw, vh = view_box
    scale = size * (1 - 2 * MARGIN) / max(vw, vh)
    offset = size * MARGIN
    placed = [[(offset + (x - vx) * scale, offset + (y - vy) * scale) for x, y in polygon] for polygon in symbol]
    ink = coverage(placed, size)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            a = square[y][x]
            s = min(ink[y][x], a)
            colour = tuple(round(b + (c - b) * (s / a if a > 0 else 0)) for b, c in zip(BACKGROUND, SYMBOL))
            row.append(colour + (round(a * 255),))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def bmp(rows):
    """A 32-bit icon image: BITMAPINFOHEADER with doubled height, BGRA rows
    bottom-up, then the 1-bit AND mask (rows padded to 32 bits)."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUTPUT
    view_box, symbol = read_polygons(SYMBOL_SVG)
    images = []
    for size in SIZES:
        rows = render(size, view_box, symbol)
        images.append((size, png(rows) if size == 256 else bmp(rows)))

    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)

    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "wb") as stream:
        stream.write(directory + entries + blobs)


if __name__ == "__main__":
    main()
