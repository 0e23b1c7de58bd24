#!/usr/bin/python3
"""Checks the plug-in archives before the build embeds them.

The installer extracts each archive whole into the format's destination folder
and then looks for the bundle, and for the version file inside it, under the
product's run-time name: the product name with "_" shown as a space. An archive
rooted anywhere else installs a bundle the screen never finds, so the build
refuses it here, naming the archive, the wrong entry and the name expected.

Each archive must be a readable zip (every entry's data matching its CRC-32)
whose entries all lie below one root, the bundle name (run-time name + the
format's extension), that holds the plug-in file where detection reads its
version, and that has no duplicate, absolute or ".." entry names.

That plug-in file's fixed file version must be the product's version (its
fields, then any build number): the installer compares the two, so a plug-in
of another version would read as NEEDS UPDATE for ever after every install,
and one with no version resource would never be offered an update.

Usage: check_archives.py [--formats TABLE] --product NAME --version X.Y.Z --vst3 ZIP --clap ZIP --aax ZIP [--stamp FILE]

with one --WORD ZIP for each format of the table (installer/core/PluginFormats.json
unless --formats names another).
"""

import argparse
import json
import os
import struct
import sys
import zipfile

# The format table the installer is built from.
DEFAULT_FORMATS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "installer", "core", "PluginFormats.json")


def read_formats(path):
    """(command-line word, bundle extension, folder levels of the plug-in file
    inside the bundle or None for a single-file bundle) of each format."""
    with open(path, encoding="utf-8") as f:
        rows = json.load(f)["formats"]
    return [(row["word"], row["extension"], row["versionFolder"].split("/") if row["bundle"] == "folder" else None)
            for row in rows]


class Refused(Exception):
    pass


def fixed_file_version(data):
    """The fixed file version of a PE image as four numbers, read as the
    installer reads it (platform/PeVersion.cpp): the RT_VERSION resource's first
    name and first language, a VS_VERSION_INFO block and its signature. None
    when the image has no such resource or is not a PE image."""

    def u16(at):
        return struct.unpack_from("<H", data, at)[0]

    def u32(at):
        return struct.unpack_from("<I", data, at)[0]

    try:
        if data[:2] != b"MZ":
            return None
        pe = u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            return None
        sections, optional_size = u16(pe + 6), u16(pe + 20)
        optional = pe + 24
        directories = optional + {0x10B: 96, 0x20B: 112}.get(u16(optional), -1)
        if directories < optional or optional_size < directories - optional + 3 * 8 or u32(directories - 4) <= 2:
            return None
        resource_rva = u32(directories + 2 * 8)
        table = optional + optional_size
        spans = []
        for i in range(sections):
            virtual_size, rva, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            spans.append((rva, min(virtual_size or raw_size, raw_size), raw))

        def offset(rva):
            for start, size, raw in spans:
                if start <= rva < start + size:
                    return raw + rva - start
            raise ValueError(rva)

        if resource_rva == 0:
            return None
        base = offset(resource_rva)

        def first(directory, wanted=None):
            count = u16(base + directory + 12) + u16(base + directory + 14)
            for i in range(count):
                key, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
                if wanted is None or key == wanted:
                    return target
            return None

        names = first(0, 16)  # RT_VERSION
        if names is None or not names & 0x80000000:
            return None
        languages = first(names & 0x7FFFFFFF)
        if languages is None or not languages & 0x80000000:
            return None
        leaf = first(languages & 0x7FFFFFFF)
        if leaf is None or leaf & 0x80000000:
            return None
        at = offset(u32(base + leaf))
        if data[at + 6:at + 6 + 32] != "VS_VERSION_INFO\0".encode("utf-16-le") or u32(at + 40) != 0xFEEF04BD:
            return None
        ms, ls = u32(at + 48), u32(at + 52)
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    except (struct.error, ValueError):
        return None


def version_matches(found, version):
    """True when a plug-in's four fields carry the product's version: the same
    leading fields, zeros up to the third, and any build number after it."""
    wanted = list(version) + [0] * max(0, 3 - len(version))
    return list(found[:len(wanted)]) == wanted


def split_name(name):
    """An entry name as its folder levels; the archives use "\\", and "/" is
    read as a separator too, since the extractor would treat it as one."""
    return name.replace("/", "\\").split("\\")


def check_archive(path, product, version, extension, version_folder):
    run_time_name = product.replace("_", " ")
    bundle = run_time_name + extension
    label = f"archive {path}"

    try:
        archive = zipfile.ZipFile(path)
    except (OSError, zipfile.BadZipFile) as error:
        raise Refused(f"{label}: not a readable zip archive ({error})")

    with archive:
        infos = archive.infolist()
        if not infos:
            raise Refused(f"{label}: the archive is empty; expected the bundle '{bundle}'")

        seen = {}
        files = {}
        for info in infos:
            name = info.filename
            parts = split_name(name)
            is_directory = name.endswith("\\") or name.endswith("/")
            if is_directory:
                parts = parts[:-1]

            if name.startswith(("\\", "/")) or (len(name) > 1 and name[1] == ":"):
                raise Refused(f"{label}: entry '{name}' is an absolute path; every entry must lie below '{bundle}'")
            if ".." in parts:
                raise Refused(f"{label}: entry '{name}' climbs out with '..'; every entry must lie below '{bundle}'")
            if "" in parts or "." in parts:
                raise Refused(f"{label}: entry '{name}' has an empty or '.' folder level; every entry must lie below '{bundle}'")

            # The destination folders live on case-insensitive file systems.
            key = "\\".join(parts).casefold()
            if key in seen:
                raise Refused(f"{label}: entry '{name}' duplicates '{seen[key]}'")
            seen[key] = name

            if parts[0] != bundle:
                raise Refused(
                    f"{label}: entry '{name}' is not below '{bundle}', the bundle name for the product "
                    f"'{product}' (its name with '_' as a space, plus '{extension}')"
                )
            if version_folder is None and (is_directory or len(parts) > 1):
                raise Refused(f"{label}: entry '{name}' is not the plug-in file '{bundle}' (a {extension} bundle is a single file)")
            if version_folder is not None and len(parts) == 1 and not is_directory:
                raise Refused(f"{label}: entry '{name}' is a file; '{bundle}' must be a folder")
            if not is_directory:
                files[key] = info

        version_file = "\\".join([bundle] + (version_folder or []) + ([bundle] if version_folder else []))
        if version_file.casefold() not in files:
            raise Refused(f"{label}: no entry '{version_file}', the plug-in file whose version the installer reads")

        damaged = archive.testzip()
        if damaged is not None:
            raise Refused(f"{label}: entry '{damaged}' is damaged (its data does not match its CRC-32)")

        entry = files[version_file.casefold()]
        expected = ".".join(map(str, version))
        found = fixed_file_version(archive.read(entry))
        if found is None:
            raise Refused(f"{label}: entry '{entry.filename}' has no version resource; the installer reads the product version {expected} there")
        if not version_matches(found, version):
            raise Refused(
                f"{label}: entry '{entry.filename}' carries version {'.'.join(map(str, found))}; "
                f"the product version is {expected}"
            )


def main():
    table = argparse.ArgumentParser(add_help=False)
    table.add_argument("--formats", default=DEFAULT_FORMATS)
    formats = read_formats(table.parse_known_args()[0].formats)

    parser = argparse.ArgumentParser(description="Checks the plug-in archives before they are embedded.", parents=[table])
    parser.add_argument("--product", required=True, help="the product name, as product.cmake gives it")
    parser.add_argument("--version", required=True, help="the product version, as product.cmake gives it")
    for key, _, _ in formats:
        parser.add_argument("--" + key, required=True, metavar="ZIP")
    parser.add_argument("--stamp", help="written when every archive passes")
    args = parser.parse_args()

    fields = args.version.split(".")
    if not 1 <= len(fields) <= 4 or not all(f.isdigit() and int(f) <= 0xFFFF for f in fields):
        print(f"qf_installer: the product version '{args.version}' is not up to four numbers of at most 65535", file=sys.stderr)
        return 1
    version = tuple(int(f) for f in fields)

    try:
        for key, extension, version_folder in formats:
            check_archive(getattr(args, key), args.product, version, extension, version_folder)
    except Refused as refusal:
        print(f"qf_installer: {refusal}", file=sys.stderr)
        return 1

    if args.stamp:
        with open(args.stamp, "w") as stamp:
            stamp.write("checked\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
