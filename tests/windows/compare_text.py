#!/usr/bin/python3
"""Compares the same text in two screenshots: the same typeface at the same size
gives the same ink box and nearly the same pixels; a fallback typeface or a
different scale moves the box or changes most of the ink.

Usage: compare_text.py A.png B.png X Y W H [NAME]
  X Y W H: the region, in pixels of both images (already cut to the window).
Exits 0 when the two agree; prints the measures either way.
"""

import subprocess
import sys

CONVERT = "/usr/bin/convert"

# A pixel is ink when its grey level is this far from the fill's; two pixels differ when their grey levels are this far apart.
INK_LEVEL = 24
DIFFERENT = 32
# Anti-aliasing differs between the renderers: allow that many differing
# pixels, as a share of the ink, and that many pixels of play in the ink box.
MAXIMUM_DIFFERENT_SHARE = 0.08
MAXIMUM_BOX_SHIFT = 1


def grey_region(path, x, y, w, h):
    raw = subprocess.run([CONVERT, path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-colorspace", "gray", "-depth", "8", "gray:-"],
                         check=True, capture_output=True).stdout
    if len(raw) != w * h:
        sys.exit(f"{path}: region {w}x{h}+{x}+{y} is not inside the image")
    return [raw[r * w:(r + 1) * w] for r in range(h)]


def ink_box(rows):
    """The box around the pixels that stand out from the region's commonest
    level (the fill behind the text, light or dark), and their number."""
    counts = [0] * 256
    for row in rows:
        for v in row:
            counts[v] += 1
    fill = counts.index(max(counts))
    points = [(c, r) for r, row in enumerate(rows) for c, v in enumerate(row) if abs(v - fill) >= INK_LEVEL]
    if not points:
        return None, 0
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs), min(ys), max(xs), max(ys)), len(points)


def main():
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    a_path, b_path = sys.argv[1:3]
    x, y, w, h = (int(v) for v in sys.argv[3:7])
    name = sys.argv[7] if len(sys.argv) > 7 else "text"

    a = grey_region(a_path, x, y, w, h)
    b = grey_region(b_path, x, y, w, h)
    box_a, ink_a = ink_box(a)
    box_b, ink_b = ink_box(b)
    different = sum(1 for ra, rb in zip(a, b) for va, vb in zip(ra, rb) if abs(va - vb) >= DIFFERENT)

    print(f"{name}: ink box {box_a} vs {box_b}, ink {ink_a} vs {ink_b} pixels, {different} pixels differ")
    if box_a is None or box_b is None:
        print(f"{name}: no text in one of the two")
        return 1
    shift = max(abs(p - q) for p, q in zip(box_a, box_b))
    share = different / max(ink_a, ink_b)
    if shift > MAXIMUM_BOX_SHIFT:
        print(f"{name}: the ink boxes differ by {shift} pixels")
        return 1
    if share > MAXIMUM_DIFFERENT_SHARE:
        print(f"{name}: {share:.1%} of the ink differs")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
