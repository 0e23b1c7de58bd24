#!/usr/bin/python3
"""Checks, when the build is configured, that the product's and the maker's
names fit the screen and the panels.

Every size on the screen is a multiple of one unit (a hundredth of the window's
width), so a line that fits its box at one size fits it at every size. The
lines that carry a name are measured here with the embedded typeface, as the
program measures them, and a name too long for its box even with its letters
condensed as far as the program condenses them (theme/FittedLine.h) is refused,
naming the text, its box and how many of its characters would fit.

Usage: check_names.py --font FONT --product NAME --maker NAME --year YEAR
"""

import argparse
import sys

from fontTools.ttLib import TTFont

# theme/FittedLine.h's minimumScale, and a margin for the measure's rounding.
MINIMUM_SCALE = 0.7
MARGIN = 0.98


class Measure:
    def __init__(self, path):
        font = TTFont(path)
        self.cmap = font.getBestCmap()
        self.advances = font["hmtx"].metrics
        # The framework sizes a font by its ascent plus descent.
        self.height_units = font["hhea"].ascent - font["hhea"].descent

    def width(self, text, height):
        total = 0
        for ch in text:
            glyph = self.cmap.get(ord(ch), ".notdef")
            total += self.advances[glyph][0]
        return total * height / self.height_units


def capitals(name):
    """As the program capitalises (installer/core/ProductText.cpp): letter by
    letter, so "ß" stays one letter."""
    return "".join(c.upper() if len(c.upper()) == 1 else c for c in name)


def main():
    parser = argparse.ArgumentParser(description="Checks that the names fit the screen and the panels.")
    parser.add_argument("--font", required=True)
    parser.add_argument("--product", required=True)
    parser.add_argument("--maker", required=True)
    parser.add_argument("--year", required=True)
    args = parser.parse_args()

    measure = Measure(args.font)
    # (what, which name, the line made from a name, letter height and box width in units);
    # see installer/MainComponentPaint.cpp, panels/OverlayPanel.cpp, panels/panel_support.cpp.
    lines = [
        ("the screen's header", "product name", args.product, lambda n: capitals(n.replace("_", " ")) + " DEMO", 9.0, 92.0),
        ("the release notes' title, beside the close X", "product name", args.product,
         lambda n: "CHANGELOG - " + capitals(n.replace("_", " ")), 4.0, 83.0),
        ("the support panel's about heading", "maker name", args.maker, lambda n: "ABOUT " + capitals(n) + " TOLLVANDERWICK", 3.0, 80.0),
        ("the support panel's copyright line", "maker name", args.maker,
         lambda n: f"Copyright (c) {args.year} {n}. All rights reserved.", 3.0, 80.0),
    ]

    refused = False
    for place, kind, name, line, height, box in lines:
        room = box * MARGIN / MINIMUM_SCALE
        if measure.width(line(name), height) <= room:
            continue
        fits = 0
        while fits < len(name) and measure.width(line(name[: fits + 1]), height) <= room:
            fits += 1
        print(f"qf_installer: the {kind} \"{name}\" is too long for {place}: \"{line(name)}\" does not fit its box "
              f"of {box:g} units even with its letters condensed to {MINIMUM_SCALE:.0%}; at most {fits} of its "
              f"{len(name)} characters fit", file=sys.stderr)
        refused = True
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
