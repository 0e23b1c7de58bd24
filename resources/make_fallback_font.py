#!/usr/bin/python3
"""Writes the fallback typeface of the product's texts, when the build is made.

The embedded typeface draws Latin, Greek and Cyrillic text; a maker's release
notes or licence may hold letters it lacks (Chinese, Japanese, Korean), which
would otherwise be drawn as empty boxes. This takes exactly those characters of
the texts from Debian's Droid Sans Fallback (package fonts-droid-fallback,
Apache License 2.0) and writes them as a small font that the look-and-feel
hands to the framework as its fallback. Characters neither font has are named
in a warning, with the file and line, and will show as boxes.

Usage: make_fallback_font.py --embedded FONT --source FONT --out FILE --characters FILE TEXT...
"""

import argparse
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main():
    parser = argparse.ArgumentParser(description="Writes the fallback glyphs of the product's texts.")
    parser.add_argument("--embedded", required=True, help="the embedded typeface")
    parser.add_argument("--source", required=True, help="the fallback font the glyphs come from")
    parser.add_argument("--out", required=True, help="the font written")
    parser.add_argument("--characters", required=True, help="written with the characters the font draws, as UTF-8")
    parser.add_argument("texts", nargs="+")
    args = parser.parse_args()

    embedded = set(TTFont(args.embedded).getBestCmap())
    try:
        # The subset keeps the source font's own modification time rather than
        # the time of the build, so that two builds of one commit embed the
        # same bytes.
        source = TTFont(args.source, recalcTimestamp=False)
    except OSError as error:
        print(f"qf_installer: the fallback font {args.source} cannot be read ({error}); "
              "install Debian's fonts-droid-fallback (tools/install-deps.sh build)", file=sys.stderr)
        return 1
    available = set(source.getBestCmap())

    wanted = set()
    for path in args.texts:
        with open(path, encoding="utf-8") as stream:
            for number, line in enumerate(stream, 1):
                for ch in line:
                    code = ord(ch)
                    if code < 0x20 or code in embedded or code in (0xFEFF, 0x200B, 0x200D):
                        continue
                    if code in available:
                        wanted.add(code)
                    else:
                        print(f"qf_installer: warning: {path} line {number}: U+{code:04X} is in neither the "
                              "embedded typeface nor the fallback font, and will show as a box", file=sys.stderr)

    with open(args.characters, "w", encoding="utf-8") as stream:
        stream.write("".join(chr(code) for code in sorted(wanted)))

    # At least one mapped glyph whatever the texts hold: the framework cannot
    # load a font without a character map.
    if not wanted:
        wanted.add(min(available))
    options = subset.Options()
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.layout_features = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(wanted))
    subsetter.subset(source)
    source.save(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
