#!/usr/bin/python3
"""Compares two renderings of the same screen, pixel by pixel, leaving out the
regions where the two are known to show different states. The same layout,
typeface and sizes leave only anti-aliasing differences; a text drawn at
another size or in another typeface, or a shape out of place, changes
thousands of pixels.

Usage: compare_screens.py A.png B.png [X Y W H]...
  Both images are cut to the window and have the same size; each X Y W H is a
  region left out. Exits 0 when at most 0.5% of the other pixels differ.
"""

import subprocess
import sys

CONVERT = "/usr/bin/convert"
DIFFERENT = 32  # grey levels
MAXIMUM_SHARE = 0.005


def grey(path):
    size = subprocess.run([CONVERT, path, "-format", "%w %h", "info:"], check=True, capture_output=True, text=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    raw = subprocess.run([CONVERT, path, "-colorspace", "gray", "-depth", "8", "gray:-"], check=True, capture_output=True).stdout
    return w, h, raw


def main():
    if len(sys.argv) < 3 or (len(sys.argv) - 3) % 4 != 0:
        sys.exit(__doc__)
    wa, ha, a = grey(sys.argv[1])
    wb, hb, b = grey(sys.argv[2])
    if (wa, ha) != (wb, hb):
        print(f"screen: the renderings are {wa}x{ha} and {wb}x{hb}")
        return 1
    numbers = [int(v) for v in sys.argv[3:]]
    excluded = [numbers[i:i + 4] for i in range(0, len(numbers), 4)]

    def kept(x, y):
        return not any(ex <= x < ex + ew and ey <= y < ey + eh for ex, ey, ew, eh in excluded)

    compared = different = 0
    for y in range(ha):
        row = y * wa
        for x in range(wa):
            if kept(x, y):
                compared += 1
                if abs(a[row + x] - b[row + x]) >= DIFFERENT:
                    different += 1
    share = different / max(1, compared)
    print(f"screen: {different} of {compared} pixels differ ({share:.2%})")
    return 0 if share <= MAXIMUM_SHARE else 1


if __name__ == "__main__":
    sys.exit(main())
