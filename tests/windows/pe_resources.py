#!/usr/bin/python3
"""Prints what a Windows executable declares in its resources, one fact per
line, so a test can compare it with the expected text: every resource entry
(type, name, language), each icon group's images as read from the icon
resources themselves, the manifest's execution level and dependencies, and the
version block's fixed versions, string tables and translations.

Usage: pe_resources.py EXE
"""

import struct
import sys
import xml.etree.ElementTree as ElementTree

TYPE_NAMES = {1: "CURSOR", 2: "BITMAP", 3: "ICON", 4: "MENU", 5: "DIALOG", 6: "STRING", 9: "ACCELERATOR",
              10: "RCDATA", 12: "GROUP_CURSOR", 14: "GROUP_ICON", 16: "VERSION", 24: "MANIFEST"}


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as stream:
            self.data = stream.read()
        d = self.data
        if d[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", d, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", d, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.resource_rva, self.resource_size = struct.unpack_from("<II", d, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            size, rva, raw_size, raw = struct.unpack_from("<IIII", d, table + 40 * i + 8)
            self.sections.append((rva, max(size, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x} is in no section")

    def resources(self):
        """(type, name, language, bytes) for every leaf of the resource tree."""
        if self.resource_rva == 0:
            return []
        base = self.offset(self.resource_rva)
        d = self.data

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", d, base + directory + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", d, base + directory + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", d, at)[0]
                    key = d[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        found = []
        for kind, to_names in entries(0):
            for name, to_languages in entries(to_names & 0x7FFFFFFF):
                for language, to_leaf in entries(to_languages & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", d, base + to_leaf)
                    at = self.offset(rva)
                    found.append((kind, name, language, d[at:at + size]))
        return found


def type_name(kind):
    return TYPE_NAMES.get(kind, str(kind)) if isinstance(kind, int) else kind


def describe_icon(data):
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        width, height, depth, colour = struct.unpack_from(">IIBB", data, 16)
        kinds = {6: "rgba", 2: "rgb", 3: "palette", 0: "grey", 4: "grey-alpha"}
        return f"{width}x{height} png {kinds.get(colour, colour)}{depth}"
    size, width, height, planes, bits = struct.unpack_from("<IiiHH", data, 0)
    if size != 40:
        return "unknown image"
    return f"{width}x{height // 2} bmp {bits}-bit"


def icon_groups(resources):
    icons = {name: data for kind, name, _, data in resources if kind == 3}
    lines = []
    for kind, name, _, data in resources:
        if kind != 14:
            continue
        count = struct.unpack_from("<H", data, 4)[0]
        images = []
        for i in range(count):
            width, height, _, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
            if icon_id not in icons:
                images.append(f"missing icon {icon_id}")
                continue
            actual = describe_icon(icons[icon_id])
            declared = f"{width or 256}x{height or 256}"
            if not actual.startswith(declared + " ") or len(icons[icon_id]) != size:
                actual += f" (group says {declared}, {bits}-bit, {size} bytes)"
            images.append(actual)
        lines.append(f"icon group {name}: " + ", ".join(images))
    return lines


def manifest(resources):
    lines = []
    for kind, name, _, data in resources:
        if kind != 24:
            continue
        root = ElementTree.fromstring(data)
        parents = {child: parent for parent in root.iter() for child in parent}
        for element in root.iter():
            tag = element.tag.split("}")[-1]
            if tag == "requestedExecutionLevel":
                lines.append(f"manifest {name}: execution level {element.get('level')}, uiAccess {element.get('uiAccess')}")
            elif tag == "dependentAssembly":
                for identity in element:
                    if identity.tag.split("}")[-1] != "assemblyIdentity":
                        continue
                    keys = ("name", "version", "processorArchitecture", "language", "type")
                    attributes = ", ".join(f"{key} {identity.get(key)}" for key in keys)
                    lines.append(f"manifest {name}: depends on {attributes}")
            elif tag in ("dpiAware", "dpiAwareness"):
                # Windows reads these only in their own namespaces, so the namespace is part of the line.
                namespace = element.tag[1:].split("}")[0] if element.tag.startswith("{") else "none"
                parent = parents[element].tag.split("}")[-1]
                lines.append(f"manifest {name}: {parent}/{tag} {(element.text or '').strip()} in {namespace}")
            elif tag == "supportedOS":
                lines.append(f"manifest {name}: supportedOS {element.get('Id')}")
    return lines


def version_block(resources):
    lines = []
    for kind, _, _, data in resources:
        if kind != 16:
            continue

        def node(at):
            length, value_length, is_text = struct.unpack_from("<HHH", data, at)
            end_key = at + 6
            while data[end_key:end_key + 2] != b"\0\0":
                end_key += 2
            key = data[at + 6:end_key].decode("utf-16-le")
            value_at = (end_key + 2 + 3) & ~3
            value_size = value_length * 2 if is_text else value_length
            children_at = (value_at + value_size + 3) & ~3
            return key, data[value_at:value_at + value_size], is_text, children_at, at + length

        def children(start, end):
            at = start
            while at < end:
                item = node(at)
                yield item
                at = (item[4] + 3) & ~3

        key, value, _, children_at, end = node(0)
        signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", value, 0)
        if key != "VS_VERSION_INFO" or signature != 0xFEEF04BD:
            lines.append("version: not a VS_VERSION_INFO block")
            continue

        def four(ms, ls):
            return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

        lines.append(f"version: fixed file {four(file_ms, file_ls)}, fixed product {four(product_ms, product_ls)}")
        for child_key, _, _, child_children, child_end in children(children_at, end):
            if child_key == "StringFileInfo":
                for table, _, _, table_children, table_end in children(child_children, child_end):
                    for name, text, _, _, _ in children(table_children, table_end):
                        # One terminating NUL belongs to the entry; any other one is shown.
                        value = text.decode("utf-16-le")
                        value = value[:-1] if value.endswith("\0") else value
                        lines.append(f"version: {table} {name} = " + value.replace("\0", "\\0"))
            elif child_key == "VarFileInfo":
                for name, pairs, _, _, _ in children(child_children, child_end):
                    for i in range(0, len(pairs) - 3, 4):
                        language, code_page = struct.unpack_from("<HH", pairs, i)
                        lines.append(f"version: {name} 0x{language:04X} {code_page}")
    return lines


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    resources = PeFile(sys.argv[1]).resources()
    for kind, name, language, data in resources:
        print(f"resource {type_name(kind)} {name} language {language}")
    for line in icon_groups(resources) + manifest(resources) + version_block(resources):
        print(line)


if __name__ == "__main__":
    main()
