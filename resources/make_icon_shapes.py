#!/usr/bin/python3
"""Turns the embedded SVG icons into shapes at build time.

Parsing an icon's path text into floats at start-up costs more than the rest
of the first frame's drawing, so the build reads each SVG the way JUCE's
parser reads it and writes what the parser would build: per shape its path,
in juce::Path's binary stream form, and its fill colour. The program only
copies the floats. An icon that uses anything this reader does not follow
exactly (transforms, strokes, curves, opacity, gradients, other elements) is
left out and parsed from its SVG text at start-up, as before, so a maker's
logo of any kind still draws.

Each icon's bytes: the content area (x, y, width, height as floats), then the
elements in document order. A shape is either 'p' and a path stream (as
Path::writePathToStream writes it) or 'r' and a rectangle's x, y, width and
height, followed by the fill as a 32-bit ARGB value and a byte that is 0 when
its display is none, else 1. A group is 'g' and that byte, its elements, then
')'. Every number is little-endian.

Usage: make_icon_shapes.py [--fixtures NAME] OUT_DIR IDENTIFIER=SVG_FILE...
Writes OUT_DIR/IconShapes.h and OUT_DIR/IconShapes.cpp, for the SVGs embedded
in BinaryData under those identifiers; with --fixtures, NAME.h and NAME.cpp,
which carry the SVGs' text themselves (for the tests).
"""

import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree


class Unsupported(Exception):
    pass


WHITESPACE = " \t\n\v\f\r"
DIGITS = "0123456789"
COMMANDS = "MmLlHhVvCcSsQqTtAaZz"
# Tags the parser turns into drawables or state; every other tag it skips, children and all.
MEANINGFUL_TAGS = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "use", "g", "svg", "text", "image", "switch", "a", "style", "defs"}
# Style properties that would change a shape beyond its path and fill colour.
UNFOLLOWED_STYLE = ("fill-opacity", "opacity", "stroke-dasharray", "clip-path", "mask", "filter")
PLAIN_NUMBER = re.compile(r"^[ \t\n\r]*[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?[ \t\n\r]*$")


def f32(value):
    """The float nearest to a double, as C++'s cast gives it."""
    try:
        return struct.unpack("<f", struct.pack("<f", value))[0]
    except OverflowError:
        raise Unsupported("a number beyond float range")


def number_value(text):
    """String::getFloatValue of a number as parseNextNumber cuts it out."""
    if not any(c in DIGITS for c in text):
        raise Unsupported("a number without digits: %r" % text)
    if sum(c in DIGITS for c in text) > 17:
        raise Unsupported("a number with more digits than JUCE reads exactly")
    return f32(float(text))


def attribute_number(node, name):
    text = node.attrib.get(name, "")
    if text == "":
        return 0.0
    if not PLAIN_NUMBER.match(text):
        raise Unsupported("%s=%r is not a plain number" % (name, text))
    return number_value(text.strip())


def local_name(tag):
    return tag.rsplit("}", 1)[-1]


def is_identifier_char(c):
    return (c.isascii() and c.isalpha()) or c == "-"


def attribute_from_style_list(text, name):
    i = 0
    while True:
        i = text.find(name, i)
        if i < 0:
            return ""
        before = text[i - 1] if i > 0 else ""
        after = text[i + len(name)] if i + len(name) < len(text) else ""
        if (i == 0 or not is_identifier_char(before)) and not is_identifier_char(after):
            i = text.find(":", i)
            if i < 0:
                return ""
            end = text.find(";", i)
            return (text[i + 1 :] if end < 0 else text[i + 1 : end]).strip()
        i += 1


def find_style_item(css, start, name):
    """The position of the '{' of the rule for class `name`, or len(css)."""
    i = start
    while i < len(css):
        c = css[i]
        i += 1
        if c == "." and css[i : i + len(name)].lower() == name.lower() and len(css) - i >= len(name):
            end = i + len(name)
            while end < len(css) and css[end] in WHITESPACE:
                end += 1
            if end < len(css) and css[end] == "{":
                return end
            if end < len(css) and css[end] == ",":
                brace = css.find("{", end)
                return len(css) if brace < 0 else brace
    return len(css)


class Node:
    def __init__(self, element, parent):
        self.element, self.parent = element, parent
        self.attrib = {local_name(k): v for k, v in element.attrib.items()}
        self.tag = local_name(element.tag)


class Reader:
    def __init__(self):
        self.css = ""
        self.shapes = []

    def style(self, node, name):
        """SVGState::getStyleAttribute: the element's attribute, its style
        list, its class's rule, else its parent's."""
        if name in node.attrib:
            return node.attrib[name]
        style = node.attrib.get("style", "")
        if style:
            value = attribute_from_style_list(style, name)
            if value:
                return value
        elif "class" in node.attrib:
            i = 0
            while True:
                brace = find_style_item(self.css, i, node.attrib["class"])
                if brace >= len(self.css):
                    break
                close = self.css.find("}", brace)
                if close < 0:
                    break
                value = attribute_from_style_list(self.css[brace + 1 : close], name)
                if value:
                    return value
                i = close + 1
        if node.parent is not None:
            return self.style(node.parent, name)
        return ""

    def check_common(self, node):
        if "transform" in node.attrib:
            raise Unsupported("a transform on <%s>" % node.tag)
        for name in UNFOLLOWED_STYLE:
            if self.style(node, name) != "":
                raise Unsupported("%s on <%s>" % (name, node.tag))

    def read_children(self, node):
        for element in node.element:
            child = Node(element, node)
            tag = child.tag
            if tag == "style":
                self.css = "".join(element.itertext()) + "\n" + self.css
            elif tag == "g":
                self.check_common(child)
                self.shapes.append(struct.pack("<cB", b"g", 1 if self.shown(child) else 0))
                self.read_children(child)
                self.shapes.append(b")")
            elif tag in ("path", "rect"):
                self.read_shape(child)
            elif tag in MEANINGFUL_TAGS:
                raise Unsupported("a <%s> element" % tag)

    def shown(self, node):
        """Whether the element is drawn: one whose display is none stays
        hidden, with all it holds, though its bounds still count."""
        return self.style(node, "display").lower() != "none"

    def read_shape(self, node):
        self.check_common(node)
        stroke = self.style(node, "stroke")
        if stroke != "" and stroke.lower() != "none":
            raise Unsupported("a stroke")
        if node.tag == "path":
            path = PathModel()
            read_path_string(path, node.attrib.get("d", ""))
            if self.style(node, "fill-rule").strip().lower() == "evenodd":
                path.non_zero = False
            geometry = b"p" + path.stream()
            closed = path.has_close()
        else:
            if "rx" in node.attrib or "ry" in node.attrib:
                raise Unsupported("a rounded rectangle")
            box = [attribute_number(node, name) for name in ("x", "y", "width", "height")]
            geometry = b"r" + struct.pack("<4f", *box)
            closed = True
        fill = self.style(node, "fill")
        if fill.lower().startswith("url("):
            raise Unsupported("a gradient fill")
        if fill.lower() == "none":
            colour = 0
        elif fill.startswith("#"):
            colour = hex_colour(fill)
        elif fill == "":
            colour = 0xFF000000 if closed else 0
        else:
            raise Unsupported("the colour %r" % fill)
        self.shapes.append(geometry + struct.pack("<IB", colour, 1 if self.shown(node) else 0))


def hex_colour(text):
    """SVGState::parseColour for '#' colours: up to eight hex digits, three
    or fewer read as #rgb, more as #rrggbbaa with a missing alpha opaque."""
    digits = [0] * 6 + [15, 15]
    count = 0
    for c in text[1:]:
        if count == 8 or c not in "0123456789abcdefABCDEF":
            break
        digits[count] = int(c, 16)
        count += 1
    if count <= 3:
        r, g, b, a = digits[0] * 0x11, digits[1] * 0x11, digits[2] * 0x11, 0xFF
    else:
        r, g, b, a = ((digits[i] << 4) + digits[i + 1] for i in (0, 2, 4, 6))
    return (a << 24) | (r << 16) | (g << 8) | b


class PathModel:
    """The elements juce::Path keeps, built by the same calls the parser makes."""

    def __init__(self):
        self.elements = []  # ("m" | "l", x, y) or ("c",)
        self.non_zero = True

    def start(self, x, y):
        self.elements.append(("m", x, y))

    def line(self, x, y):
        if not self.elements:
            self.start(0.0, 0.0)
        self.elements.append(("l", x, y))

    def close(self):
        if self.elements and self.elements[-1][0] != "c":
            self.elements.append(("c",))

    def has_close(self):
        return any(e[0] == "c" for e in self.elements)

    def current_position(self):
        if not self.elements:
            return (0.0, 0.0)
        i = len(self.elements) - 1
        if self.elements[i][0] == "c":
            while i > 0:
                i -= 1
                if self.elements[i][0] == "m":
                    return self.elements[i][1:]
            return (0.0, 0.0)
        return self.elements[i][1:]

    def stream(self):
        out = bytearray(b"n" if self.non_zero else b"z")
        for e in self.elements:
            out += b"c" if e[0] == "c" else e[0].encode() + struct.pack("<2f", e[1], e[2])
        return bytes(out + b"e")


class PathText:
    def __init__(self, text):
        self.text, self.pos = text, 0

    def at(self, offset=0):
        i = self.pos + offset
        return self.text[i] if i < len(self.text) else ""

    def next_number(self):
        """parseNextNumber without units: the number's text, or None."""
        s = self.pos
        t = self.text
        while s < len(t) and (t[s] in WHITESPACE or t[s] == ","):
            s += 1
        start = s
        if s < len(t) and (t[s] in DIGITS or t[s] in "-+"):
            s += 1
        while s < len(t) and t[s] in DIGITS:
            s += 1
        if s < len(t) and t[s] == ".":
            s += 1
            while s < len(t) and t[s] in DIGITS:
                s += 1
        if s < len(t) and t[s] in "eE" and s + 1 < len(t) and (t[s + 1] in DIGITS or t[s + 1] in "-+"):
            s += 2
            while s < len(t) and t[s] in DIGITS:
                s += 1
        if s == start:
            self.pos = s
            return None
        value = t[start:s]
        while s < len(t) and (t[s] in WHITESPACE or t[s] == ","):
            s += 1
        self.pos = s
        return value

    def coord(self):
        """parseCoord: the value and whether there was one (0 when not)."""
        text = self.next_number()
        return (0.0, False) if text is None else (number_value(text), True)


def read_path_string(path, text):
    """SVGState::parsePathString for the straight-line commands."""
    d = PathText(text)
    while d.at() in tuple(WHITESPACE):
        d.pos += 1
    subpath_start = last = last2 = (0.0, 0.0)
    p1 = [0.0, 0.0]
    command, relative = "", True
    while d.pos < len(text):
        if d.at() in COMMANDS:
            command = d.at()
            d.pos += 1
            relative = command >= "a"
        if command in "MmLl":
            p1[0], ok = d.coord()
            if ok:
                p1[1], ok = d.coord()
            if ok:
                if relative:
                    p1 = [f32(p1[0] + last[0]), f32(p1[1] + last[1])]
                if command in "Mm":
                    subpath_start = tuple(p1)
                    path.start(*p1)
                    command = "l"
                else:
                    path.line(*p1)
                last2 = last = tuple(p1)
            elif d.pos < len(text):
                d.pos += 1
        elif command in "Hh":
            x, ok = d.coord()
            p1[0] = x
            if ok:
                if relative:
                    p1[0] = f32(p1[0] + last[0])
                path.line(p1[0], last[1])
                last2 = (last[0], last2[1])
                last = (p1[0], last[1])
            else:
                d.pos += 1
        elif command in "Vv":
            y, ok = d.coord()
            p1[1] = y
            if ok:
                if relative:
                    p1[1] = f32(p1[1] + last[1])
                path.line(last[0], p1[1])
                last2 = (last2[0], last[1])
                last = (last[0], p1[1])
            else:
                d.pos += 1
        elif command in "Zz":
            path.close()
            last = last2 = subpath_start
            while d.at() in tuple(WHITESPACE):
                d.pos += 1
            command = "M"
        elif command != "" and command in COMMANDS:
            raise Unsupported("the path command %r" % command)
        else:
            break
    if tuple(path.current_position()) == tuple(subpath_start):
        path.close()


def read_icon(svg_file):
    root = ElementTree.parse(svg_file).getroot()
    node = Node(root, None)
    if node.tag != "svg":
        raise Unsupported("not an SVG")
    for name in ("transform", "preserveAspectRatio"):
        if name in node.attrib:
            raise Unsupported("%s on <svg>" % name)
    box = PathText(node.attrib.get("viewBox", ""))
    values = [box.next_number() for _ in range(4)]
    if None in values or box.pos != len(box.text) or any(not PLAIN_NUMBER.match(v) for v in values):
        raise Unsupported("no plain viewBox")
    area = [number_value(v) for v in values]
    if area[2] <= 0 or area[3] <= 0:
        raise Unsupported("an empty viewBox")
    reader = Reader()
    reader.read_children(node)
    return struct.pack("<4f", *area) + b"".join(reader.shapes)


HEADER = """// Made by resources/make_icon_shapes.py from the embedded SVG icons.
#pragma once

#include <cstddef>

namespace IconShapes
{
/** An embedded SVG icon and the shapes the build made from it. */
struct Icon
{
    const char* name; ///< the SVG's BinaryData identifier
    const char* svg;
    int svgSize;
    const unsigned char* shapes;
    size_t shapesSize;
};

/** The icons the build made shapes for; count is set to their number. */
const Icon* getIcons (int& count);

/** The icon whose embedded SVG lies at this address, or null when the build
    left that SVG to be parsed at start-up.
*/
const Icon* find (const void* svg);
} // namespace IconShapes
"""


def c_array(name, data):
    body = ",".join("0x%02x" % b for b in data)
    lines = [body[i : i + 120] for i in range(0, len(body), 120)]
    return "const unsigned char %s[] = {\n    %s\n};\n" % (name, "\n    ".join(lines))


FIXTURE_HEADER = """// Made by resources/make_icon_shapes.py --fixtures from SVG files.
#pragma once

#include <IconShapes.h>

namespace %(name)s
{
/** The SVGs given, each with its text, and the shapes the build made from
    those it could follow; count is set to their number.
*/
const IconShapes::Icon* getIcons (int& count);
} // namespace %(name)s
"""


def main(argv):
    args = argv[1:]
    fixtures = None
    if args[:1] == ["--fixtures"]:
        fixtures, args = args[1], args[2:]
    if not args:
        sys.exit(__doc__)
    out_dir, pairs = args[0], args[1:]
    name = fixtures or "IconShapes"
    arrays, rows = [], []
    for pair in pairs:
        identifier, svg_file = pair.split("=", 1)
        try:
            data = read_icon(svg_file)
        except Unsupported as reason:
            print("make_icon_shapes: %s is parsed at start-up (%s)" % (os.path.basename(svg_file), reason))
            continue
        arrays.append(c_array("shapes_" + identifier, data))
        if fixtures:
            with open(svg_file, "rb") as f:
                arrays.append(c_array("svg_" + identifier, f.read()))
            svg = "reinterpret_cast<const char*> (svg_%s), (int) sizeof (svg_%s)" % (identifier, identifier)
        else:
            svg = "BinaryData::%s, BinaryData::%sSize" % (identifier, identifier)
        rows.append('        { "%s", %s, shapes_%s, sizeof (shapes_%s) },\n' % (identifier, svg, identifier, identifier))
    include = "#include <%s.h>\n" % name if fixtures else '#include "IconShapes.h"\n\n#include "BinaryData.h"\n'
    source = ["// Made by resources/make_icon_shapes.py from SVG icons.\n%s\nnamespace %s\n{\nusing IconShapes::Icon;\n\nnamespace\n{\n" % (include, name)]
    source += arrays
    source.append("} // namespace\n\nconst Icon* getIcons (int& count)\n{\n")
    source.append("    // Made on first use: the SVGs' addresses are set when their own file starts.\n")
    source.append("    static const Icon icons[] = {\n%s        { nullptr, nullptr, 0, nullptr, 0 },\n    };\n" % "".join(rows))
    source.append("    count = %d;\n    return icons;\n}\n" % len(rows))
    if not fixtures:
        source.append("\nconst Icon* find (const void* svg)\n{\n    int count = 0;\n    const auto* icons = getIcons (count);\n\n")
        source.append("    for (int i = 0; i < count; ++i)\n        if (icons[i].svg == svg)\n            return icons + i;\n\n    return nullptr;\n}\n")
    source.append("} // namespace %s\n" % name)
    header = FIXTURE_HEADER % {"name": name} if fixtures else HEADER
    os.makedirs(out_dir, exist_ok=True)
    for file_name, text in ((name + ".h", header), (name + ".cpp", "".join(source))):
        with open(os.path.join(out_dir, file_name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main(sys.argv)
