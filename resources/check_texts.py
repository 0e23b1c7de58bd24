#!/usr/bin/python3
"""Checks, when the build is configured, that the product's texts are UTF-8.

The installer reads the product description, the licence and the release notes
as UTF-8; JUCE drops the bytes of any other encoding without a word, so a
Latin-1 licence would show "Voil is" for "Voilà: that is". Legal text must
reach the user whole, so the build stops here, naming the file and the offset
of the first byte that is not UTF-8.

Usage: check_texts.py FILE... (files that do not exist are left to the checks
that require them)
"""

import os
import sys


def first_bad_byte(data):
    """The offset of the first byte that does not belong to UTF-8, or None."""
    try:
        data.decode("utf-8", errors="strict")
        return None
    except UnicodeDecodeError as error:
        return error.start


def main():
    refused = False
    for path in sys.argv[1:]:
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as stream:
            data = stream.read()
        offset = first_bad_byte(data)
        if offset is not None:
            line = data.count(b"\n", 0, offset) + 1
            print(
                f"qf_installer: {path} is not UTF-8: byte offset {offset} (line {line}) holds 0x{data[offset]:02X}; "
                "save the file as UTF-8",
                file=sys.stderr,
            )
            refused = True
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
