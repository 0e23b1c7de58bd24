#!/usr/bin/python3
"""Writes the installer's SVG icons and the maker's wordmark.

All artwork is our own and drawn in black (#000000) so the program can
recolour it. Lettering is built from stroked polylines turned into filled
outlines, so every file holds only paths, rects, circles and groups that
JUCE's SVG parser reads: no <text>, no arcs, no gradients.

Usage: make_icons.py [RESOURCES_DIR]
"""

import math
import os
import sys

INK = "#000000"

# ---------------------------------------------------------------------------
# Geometry


def arc(cx, cy, r, start, end, steps=None):
    """Points on a circle, angles in degrees, y pointing down (so -90 is the
    top); goes from start to end in the direction of the sign of end - start."""
    if steps is None:
        steps = max(2, int(abs(end - start) / 10))
    return [
        (cx + r * math.cos(math.radians(start + (end - start) * i / steps)), cy + r * math.sin(math.radians(start + (end - start) * i / steps)))
        for i in range(steps + 1)
    ]


def _normal(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy) or 1.0
    return (-dy / length, dx / length)


def stroke_outline(points, width):
    """The outline of a polyline stroked with the given width, butt ends and
    mitred joins, as one polygon. Every outline runs the same way round, so
    overlapping strokes in one path add up under the nonzero rule."""
    h = width / 2
    pts = [p for i, p in enumerate(points) if i == 0 or math.dist(p, points[i - 1]) > 1e-9]
    left, right = [], []
    for i, p in enumerate(pts):
        if i == 0:
            n = _normal(pts[0], pts[1])
            nx, ny, scale = n[0], n[1], 1.0
        elif i == len(pts) - 1:
            n = _normal(pts[-2], pts[-1])
            nx, ny, scale = n[0], n[1], 1.0
        else:
            n0, n1 = _normal(pts[i - 1], p), _normal(p, pts[i + 1])
            mx, my = n0[0] + n1[0], n0[1] + n1[1]
            ml = math.hypot(mx, my) or 1.0
            nx, ny = mx / ml, my / ml
            cos_half = nx * n0[0] + ny * n0[1]
            scale = 1.0 / max(cos_half, 0.25)
        left.append((p[0] + nx * h * scale, p[1] + ny * h * scale))
        right.append((p[0] - nx * h * scale, p[1] - ny * h * scale))
    return left + right[::-1]


def signed_area(poly):
    return sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1] for i in range(len(poly))) / 2


def oriented(poly, clockwise=True):
    """The polygon running clockwise on screen (y down), or the other way."""
    return poly if (signed_area(poly) > 0) == clockwise else poly[::-1]


def circle_poly(cx, cy, r, clockwise=True, steps=48):
    return oriented([(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps)) for i in range(steps)], clockwise)


def round_rect_poly(x0, y0, x1, y1, r, clockwise=True):
    pts = []
    for cx, cy, a in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        pts += arc(cx, cy, r, a, a + 90, 6)
    return oriented(pts, clockwise)


def fmt(v):
    text = "%.2f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def path_data(polys):
    parts = []
    for poly in polys:
        parts.append("M" + fmt(poly[0][0]) + " " + fmt(poly[0][1]) + "".join("L" + fmt(x) + " " + fmt(y) for x, y in poly[1:]) + "Z")
    return "".join(parts)


def transform(polys, scale, dx, dy):
    return [[(x * scale + dx, y * scale + dy) for x, y in poly] for poly in polys]


# ---------------------------------------------------------------------------
# Lettering: each glyph is a list of stroke polylines on a cap height of 10,
# with its advance width. Rounded parts are polylines along arcs.

GLYPHS = {
    "A": (7, [[(0, 10), (3.5, 0), (7, 10)], [(1.45, 6), (5.55, 6)]]),
    "X": (7, [[(0, 0), (7, 10)], [(7, 0), (0, 10)]]),
    "V": (7, [[(0, 0), (3.5, 10), (7, 0)]]),
    "v": (5, [[(0, 3.6), (2.5, 10), (5, 3.6)]]),
    "U": (7, [[(0, 0), (0, 6.5)] + arc(3.5, 6.5, 3.5, 180, 0)[1:] + [(7, 0)]]),
    "C": (7.5, [arc(5, 5, 5, -45, -315)]),
    "L": (6, [[(0, 0), (0, 10), (6, 10)]]),
    "I": (0, [[(0, 0), (0, 10)]]),
    "T": (7, [[(0, 0), (7, 0)], [(3.5, 0), (3.5, 10)]]),
    "P": (6.5, [[(0, 10), (0, 0), (3.6, 0)] + arc(3.6, 2.8, 2.8, -90, 90)[1:] + [(0, 5.6)]]),
    "D": (7.5, [[(0, 0), (0, 10)], [(0, 0), (2.5, 0)] + arc(2.5, 5, 5, -90, 90)[1:] + [(0, 10)]]),
    "F": (6, [[(6, 0), (0, 0), (0, 10)], [(0, 5), (5, 5)]]),
    "E": (6, [[(6, 0), (0, 0), (0, 10), (6, 10)], [(0, 5), (5, 5)]]),
    "N": (7, [[(0, 10), (0, 0), (7, 10), (7, 0)]]),
    "S": (7, [arc(3.5, 2.7, 2.7, -20, -270) + arc(3.5, 7.3, 2.7, -90, 160)[1:]]),
    "2": (7, [arc(3.5, 3.2, 3.2, -165, 25) + [(0, 10), (7, 10)]]),
    "3": (7, [arc(3.4, 2.6, 2.6, -160, 90), arc(3.4, 7.4, 2.6, -90, 160)]),
    "Q": (10, [arc(5, 5, 5, 0, 360, 48)[:-1] + [arc(5, 5, 5, 0, 360, 48)[0], arc(5, 5, 5, 0, 360, 48)[1]], [(6, 6.4), (10, 10.4)]]),
}


def stroke_polys(points, width):
    """Outline polygons of a stroked polyline. Mitres are kept for gentle
    corners; at sharp ones (the apex of A, V, N) the polyline is split and a
    round joint added, so no spike sticks out."""
    polys, start = [], 0
    for i in range(1, len(points) - 1):
        n0, n1 = _normal(points[i - 1], points[i]), _normal(points[i], points[i + 1])
        if n0[0] * n1[0] + n0[1] * n1[1] < 0.3:
            polys.append(oriented(stroke_outline(points[start : i + 1], width)))
            polys.append(circle_poly(points[i][0], points[i][1], width / 2, steps=16))
            start = i
    polys.append(oriented(stroke_outline(points[start:], width)))
    return polys


def lettering(text, stroke, spacing=2.2):
    """Outline polygons of text at cap height 10 with its total width."""
    polys = []
    x = stroke / 2
    for ch in text:
        width, strokes = GLYPHS[ch]
        for s in strokes:
            polys += stroke_polys([(px + x, py) for px, py in s], stroke)
        x += width + stroke + spacing
    return polys, x - spacing - stroke / 2


def fit_lettering(text, stroke, box, spacing=2.2, scale=None):
    """Lettering centred in box (x, y, width, height) at the largest size
    that fits, or at the given scale."""
    polys, width = lettering(text, stroke, spacing)
    height = 10 + stroke
    bx, by, bw, bh = box
    if scale is None:
        scale = min(bw / width, bh / height)
    dx = bx + (bw - width * scale) / 2
    dy = by + (bh - height * scale) / 2 + stroke / 2 * scale
    return transform(polys, scale, dx, dy)


# ---------------------------------------------------------------------------
# Documents


def svg(view_w, view_h, body, width=None, height=None, style=None):
    size = ' width="%s" height="%s"' % (width, height) if width else ""
    head = '<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d"%s>\n' % (view_w, view_h, size)
    if style:
        head += "<style>%s</style>\n" % style
    return head + body + "</svg>\n"


def path(polys, attrs='fill="#000000"'):
    return '<path %s d="%s"/>\n' % (attrs, path_data(polys))


FORMAT_STYLE = ".bounds{fill:none;}.mark{fill:#000000;}.mark-alt{fill:#000000;}"


def format_icon(mark_polys, alt_polys):
    """The layered 32 x 32 format icon: a transparent square on its own
    layer (it keeps every icon's drawable bounds at the full 32 x 32), the
    visible mark, and a hidden alternative (outlined) version of the mark."""
    body = (
        '<g id="bounds">\n<rect class="bounds" x="0" y="0" width="32" height="32"/>\n</g>\n'
        '<g id="mark">\n' + path(mark_polys, 'class="mark"') + "</g>\n"
        '<g id="mark-outlined" style="display:none">\n' + path(alt_polys, 'class="mark-alt" fill-rule="evenodd"') + "</g>\n"
    )
    return svg(32, 32, body, 32, 32, FORMAT_STYLE)


def badge(x0, y0, x1, y1, r):
    """A rounded badge with a ring cut out, used by the hidden layers."""
    return [round_rect_poly(x0, y0, x1, y1, r), round_rect_poly(x0 + 1.2, y0 + 1.2, x1 - 1.2, y1 - 1.2, max(r - 1.2, 0.1))]


def letters_icon(text, stroke=2.0):
    mark = fit_lettering(text, stroke, (1, 8, 30, 16), spacing=1.4)
    alt = badge(1, 6, 31, 26, 4) + []
    return format_icon(mark, alt)


def clap_icon():
    # Our own mark for the CLAP format: two hands meeting in a clap, drawn as
    # two rounded slanted palms with motion ticks, and the word below.
    left = oriented(stroke_outline([(9, 15), (14, 5)], 4.2))
    right = oriented(stroke_outline([(23, 15), (18, 5)], 4.2))
    ticks = [oriented(stroke_outline(s, 1.4)) for s in ([(16, 1), (16, 3)], [(11.5, 2), (12.5, 3.2)], [(20.5, 2), (19.5, 3.2)])]
    word = fit_lettering("CLAP", 1.8, (2, 20, 28, 10))
    alt = badge(1, 1, 31, 31, 6)
    return format_icon([left, right] + ticks + word, alt)


def lv2_icon():
    ring = [circle_poly(16, 16, 15), circle_poly(16, 16, 12.6, clockwise=False)]
    word = fit_lettering("LV2", 2.0, (6, 10, 20, 12))
    alt = [circle_poly(16, 16, 15)]
    return format_icon(ring + word, alt)


def page(x0, y0, x1, y1, fold, line=12):
    """A sheet of paper with a folded corner, as an outline of stroke line."""
    outline = [(x1 - fold, y0), (x0, y0), (x0, y1), (x1, y1), (x1, y0 + fold), (x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]
    return [oriented(stroke_outline(outline, line))]


def icon_256(polys, evenodd=False):
    attrs = 'fill="#000000"' + (' fill-rule="evenodd"' if evenodd else "")
    return svg(256, 256, path(polys, attrs), 256, 256)


def eula_icon():
    polys = page(48, 24, 208, 232, 44)
    for i, (x0, x1) in enumerate(((76, 150), (76, 180), (76, 180), (76, 180), (76, 180), (76, 130))):
        y = 92 + i * 24
        polys.append(oriented(stroke_outline([(x0, y), (x1, y)], 10)))
    return icon_256(polys)


def changelog_icon():
    polys = page(48, 24, 208, 232, 44)
    for i in range(4):
        y = 96 + i * 32
        polys.append(circle_poly(84, y, 8))
        polys.append(oriented(stroke_outline([(104, y), (180 - (i % 2) * 24, y)], 10)))
    return icon_256(polys)


def manual_icon():
    polys = page(48, 16, 208, 240, 44)
    polys += fit_lettering("PDF", 2.4, (72, 60, 112, 56))
    polys.append(oriented(stroke_outline([(128, 136), (128, 206)], 16)))
    polys.append(oriented(stroke_outline([(98, 178), (128, 208), (158, 178)], 16)))
    return icon_256(polys)


def help_icon():
    hook = arc(128, 98, 36, -165, 60) + [(128, 150), (128, 166)]
    mark = [oriented(stroke_outline(hook, 24), clockwise=False), circle_poly(128, 196, 14, clockwise=False)]
    return icon_256([circle_poly(128, 128, 116)] + mark)


def warning_icon():
    # The mark is a hole in the disc: recoloured, the disc takes the ink and
    # the mark shows whatever lies beneath.
    bar = round_rect_poly(114, 56, 142, 156, 14)
    dot = circle_poly(128, 192, 16)
    return icon_256([circle_poly(128, 128, 120), bar, dot], evenodd=True)


def success_icon():
    tick = stroke_outline([(70, 132), (110, 172), (188, 90)], 28)
    return icon_256([circle_poly(128, 128, 120), tick], evenodd=True)


def web_icon():
    # rim, then meridians and parallels as thin strokes inside it
    right = arc(128 - 56, 128, 110, -63, 63, 18)
    left = [(256 - x, y) for x, y in right]
    polys = [circle_poly(128, 128, 112), circle_poly(128, 128, 98, clockwise=False)]
    polys.append(oriented(stroke_outline([(128, 30), (128, 226)], 12)))
    polys.append(oriented(stroke_outline([(30, 128), (226, 128)], 12)))
    polys.append(oriented(stroke_outline(right, 12)))
    polys.append(oriented(stroke_outline(left, 12)))
    polys.append(oriented(stroke_outline([(50, 78), (206, 78)], 10)))
    polys.append(oriented(stroke_outline([(50, 178), (206, 178)], 10)))
    return icon_256(polys)


def mail_icon():
    body = [round_rect_poly(24, 56, 232, 200, 18), round_rect_poly(38, 70, 218, 186, 8, clockwise=False)]
    flap = oriented(stroke_outline([(34, 66), (128, 140), (222, 66)], 14))
    return icon_256(body + [flap])


def chat_icon():
    # A speech bubble with three dots: the community-chat link.
    bubble = round_rect_poly(20, 40, 236, 190, 56)
    tail = oriented([(60, 170), (116, 186), (44, 232)])
    dots = [circle_poly(x, 115, 17) for x in (78, 128, 178)]
    return icon_256([bubble, tail] + dots, evenodd=True)


def install_icon():
    # A gear with a downward arrow in its hub.
    teeth = 8
    pitch = 360 / teeth
    outline = []
    for i in range(teeth):
        a = pitch * i
        outline += arc(128, 128, 94, a - pitch / 2, a - 12, 2)
        outline += arc(128, 128, 120, a - 8, a + 8, 2)
        outline += arc(128, 128, 94, a + 12, a + pitch / 2, 2)[:-1]
    gear = oriented(outline)
    hub = circle_poly(128, 128, 70, clockwise=False)
    shaft = oriented(stroke_outline([(128, 82), (128, 156)], 20))
    head = oriented(stroke_outline([(98, 134), (128, 164), (158, 134)], 20))
    return icon_256([gear, hub, shaft, head])


def logo():
    """The QUILLFEN wordmark across a 1000 x 131 box, scaled with its
    container (width and height 100%)."""
    stroke, box = 2.0, (8, 8, 984, 115)
    scale = box[3] / (10 + stroke)
    _, tight = lettering("QUILLFEN", stroke, 0)
    spacing = (box[2] / scale - tight) / 7
    polys = fit_lettering("QUILLFEN", stroke, box, spacing=spacing, scale=scale)
    return svg(1000, 131, path(polys), "100%", "100%")


def main(out_dir):
    files = {
        "icon_aax.svg": letters_icon("AAX"),
        "icon_auv2.svg": letters_icon("AUv2", 1.8),
        "icon_auv3.svg": letters_icon("AUv3", 1.8),
        "icon_clap.svg": clap_icon(),
        "icon_discord.svg": chat_icon(),
        "icon_eula.svg": eula_icon(),
        "icon_help.svg": help_icon(),
        "icon_install.svg": install_icon(),
        "icon_lv2.svg": lv2_icon(),
        "icon_mail.svg": mail_icon(),
        "icon_manual.svg": manual_icon(),
        "icon_success.svg": success_icon(),
        "icon_vst3.svg": letters_icon("VST3"),
        "icon_warning.svg": warning_icon(),
        "icon_web.svg": web_icon(),
        "icon_changelog.svg": changelog_icon(),
        "logo_quillfen.svg": logo(),
    }
    for name, text in files.items():
        path_name = os.path.join(out_dir, name)
        with open(path_name, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        print(f"wrote {path_name} ({len(text.encode())} bytes)")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
