#!/usr/bin/python3
"""Builds the installer's two embedded fonts from Debian's fonts-comfortaa.

The look-and-feel loads its typeface from memory, on Linux through FreeType and
in the Windows build through GDI. GDI scales a font by OS/2 usWinAscent +
usWinDescent while FreeType uses the hhea ascender and descender; Comfortaa
ships Windows metrics about 1.4 times taller, so text would come out smaller on
Windows. We copy the hhea metrics into the OS/2 Windows fields so both agree.

"Comfortaa" is a Reserved Font Name under the OFL, so a modified copy must not
carry it: every name record that holds the family, full or PostScript name is
rewritten to our own family name.

The outlines stay TrueType on purpose: the GDI glyph path of the Windows build
reads only quadratic outlines.

Usage: make_fonts.py [SOURCE_DIR] [OUTPUT_DIR]
"""

import os
import sys

from fontTools.ttLib import TTFont

FAMILY = "Quillfen Rounded"
POSTSCRIPT_FAMILY = "QuillfenRounded"
VERSION_TAG = "3.001"

# Fixed head.created / head.modified (seconds since 1904-01-01), so that a
# rebuild gives byte-identical files. This is 2026-01-01 00:00:00 UTC.
FIXED_TIMESTAMP = 3850156800

# (source style, output file). The Bold cut fills the semibold slot: Comfortaa
# has no semibold.
FONTS = [
    ("Regular", "SF-Pro-Rounded-Regular.otf"),
    ("Bold", "SF-Pro-Rounded-Semibold.otf"),
]


def rename(font, style):
    full = f"{FAMILY} {style}"
    postscript = f"{POSTSCRIPT_FAMILY}-{style}"
    replacements = {
        1: FAMILY,
        3: f"{VERSION_TAG};QLFN;{postscript}",
        4: full,
        6: postscript,
        16: FAMILY,  # typographic family, if present
        17: style,  # typographic subfamily, if present
        18: full,  # Mac compatible full name, if present
        21: FAMILY,  # WWS family, if present
    }
    name = font["name"]
    for record in name.names:
        if record.nameID in replacements:
            record.string = replacements[record.nameID]
    # Nothing else may still name the reserved family (the copyright notice
    # may, and must stay as it is).
    for record in name.names:
        if record.nameID in (0, 13):
            continue
        if "Comfortaa" in record.toUnicode():
            raise SystemExit(f"name record {record.nameID} still carries the reserved name")


def align_windows_metrics(font):
    hhea = font["hhea"]
    os2 = font["OS/2"]
    os2.usWinAscent = hhea.ascent
    os2.usWinDescent = -hhea.descent


def build(source_dir, output_dir):
    for style, out_name in FONTS:
        source = os.path.join(source_dir, f"Comfortaa-{style}.ttf")
        font = TTFont(source, recalcTimestamp=False)
        align_windows_metrics(font)
        rename(font, style)
        # The digital signature no longer matches a modified font.
        if "DSIG" in font:
            del font["DSIG"]
        font["head"].created = FIXED_TIMESTAMP
        font["head"].modified = FIXED_TIMESTAMP
        out = os.path.join(output_dir, out_name)
        font.save(out, reorderTables=True)
        print(f"wrote {out} ({os.path.getsize(out)} bytes)")


def write_licence(copyright_file, output_dir):
    """Turns the package's machine-readable copyright file into a plain
    licence text: the copyright line, the reserved name and the OFL."""
    with open(copyright_file, encoding="utf-8") as f:
        lines = f.read().splitlines()
    holder = next(l.split(":", 1)[1].strip() for l in lines if l.startswith("Copyright:"))
    start = next(i for i, l in enumerate(lines) if l.startswith("License: OFL"))
    body = []
    for l in lines[start + 1 :]:
        if not l.startswith(" "):
            break
        text = l[1:]
        body.append("" if text == "." else text)
    text = (
        f"Copyright (c) {holder}\n"
        f"{body[0]}\n\n"
        f"This font was modified for the installer: the family is renamed to\n"
        f'"{FAMILY}" and the Windows ascent and descent follow the hhea metrics.\n'
        + "\n".join(body[1:]).rstrip()
        + "\n"
    )
    out = os.path.join(output_dir, "OFL.txt")
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print(f"wrote {out}")


if __name__ == "__main__":
    src = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/truetype/comfortaa"
    dst = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "resources")
    build(src, dst)
    write_licence("/usr/share/doc/fonts-comfortaa/copyright", dst)
