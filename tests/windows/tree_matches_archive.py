#!/usr/bin/python3
"""Checks that a folder holds an archive's tree byte for byte below each of the
archive's top-level names (a bundle folder or a single plug-in file), with
nothing missing and nothing extra. The archives use backslashes as separators.

With --alone the folder may hold nothing beside those names (a plug-in folder
of a private home, where anything else would be left over from a pass).

Usage: tree_matches_archive.py [--alone] ARCHIVE.zip PARENT_FOLDER
"""

import os
import sys
import zipfile


def main():
    arguments = sys.argv[1:]
    alone = arguments[:1] == ["--alone"]
    if alone:
        arguments = arguments[1:]
    if len(arguments) != 2:
        sys.exit(__doc__)
    archive, parent = arguments

    expected = {}
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            name = info.filename.replace("\\", "/")
            expected[name.rstrip("/")] = None if name.endswith("/") else z.read(info)

    roots = {name.split("/")[0] for name in expected}
    if alone and os.path.isdir(parent):
        others = sorted(set(os.listdir(parent)) - roots)
        if others:
            sys.exit(f"unexpected beside the bundle in {parent}: {others}")

    found = {}
    for root in sorted(roots):
        top = os.path.join(parent, root)
        if os.path.isfile(top):
            with open(top, "rb") as stream:
                found[root] = stream.read()
            continue
        if not os.path.isdir(top):
            sys.exit(f"missing {root} in {parent}")
        found[root] = None
        for folder, dirs, files in os.walk(top):
            relative = os.path.relpath(folder, parent)
            for d in dirs:
                found[os.path.join(relative, d)] = None
            for f in files:
                with open(os.path.join(folder, f), "rb") as stream:
                    found[os.path.join(relative, f)] = stream.read()

    # Folders that only lead to files need no entry of their own in the archive.
    for name in list(expected):
        parts = name.split("/")
        for i in range(1, len(parts)):
            expected.setdefault("/".join(parts[:i]), None)

    problems = []
    for name in sorted(set(expected) | set(found)):
        if name not in found:
            problems.append(f"missing {name}")
        elif name not in expected:
            problems.append(f"unexpected {name}")
        elif expected[name] != found[name]:
            problems.append(f"content differs: {name}")
    if problems:
        sys.exit("\n".join(problems[:20]))
    print(f"{parent}: {len(expected)} entries of {os.path.basename(archive)}, all byte for byte")


if __name__ == "__main__":
    main()
