#!/usr/bin/python3
"""Checks the three plug-in archives before the build embeds them.

The installer extracts each archive whole into the format's destination folder
and then looks for the bundle, and for the version file inside it, under the
product's run-time name: the product name with "_" shown as a space. An archive
rooted anywhere else installs a bundle the screen never finds, so the build
refuses it here, naming the archive, the wrong entry and the name expected.

Each archive must be a readable zip (every entry's data matching its CRC-32)
whose entries all lie below one root, the bundle name (run-time name + the
format's extension), that holds the plug-in file where detection reads its
version, and that has no duplicate, absolute or ".." entry names.

Usage: check_archives.py --product NAME --vst3 ZIP --clap ZIP --aax ZIP [--stamp FILE]
"""

import argparse
import sys
import zipfile

# The format table of installer/core/PluginFormat.cpp: the bundle extension and
# the folder, inside the bundle, of the plug-in file that carries the version
# (none: the bundle is the plug-in file itself). Keep the two in step.
FORMATS = [
    ("vst3", ".vst3", ["Contents", "x86_64-win"]),
    ("clap", ".clap", None),
    ("aax", ".aaxplugin", ["Contents", "x64"]),
]


class Refused(Exception):
    pass


def split_name(name):
    """An entry name as its folder levels; the archives use "\\", and "/" is
    read as a separator too, since the extractor would treat it as one."""
    return name.replace("/", "\\").split("\\")


def check_archive(path, product, extension, version_folder):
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
        files = set()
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
                files.add(key)

        version_file = "\\".join([bundle] + (version_folder or []) + ([bundle] if version_folder else []))
        if version_file.casefold() not in files:
            raise Refused(f"{label}: no entry '{version_file}', the plug-in file whose version the installer reads")

        damaged = archive.testzip()
        if damaged is not None:
            raise Refused(f"{label}: entry '{damaged}' is damaged (its data does not match its CRC-32)")


def main():
    parser = argparse.ArgumentParser(description="Checks the plug-in archives before they are embedded.")
    parser.add_argument("--product", required=True, help="the product name, as product.cmake gives it")
    for key, _, _ in FORMATS:
        parser.add_argument("--" + key, required=True, metavar="ZIP")
    parser.add_argument("--stamp", help="written when every archive passes")
    args = parser.parse_args()

    try:
        for key, extension, version_folder in FORMATS:
            check_archive(getattr(args, key), args.product, extension, version_folder)
    except Refused as refusal:
        print(f"qf_installer: {refusal}", file=sys.stderr)
        return 1

    if args.stamp:
        with open(args.stamp, "w") as stamp:
            stamp.write("checked\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
