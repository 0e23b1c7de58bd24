#!/usr/bin/python3
"""Finishes a freshly linked Windows executable the way a signature expects
it: the file padded with zeros to a multiple of 8 bytes and the PE header's
checksum filled in. Signing does both to the file it signs, and removing the
signature keeps them, so a release with its signature removed is byte for byte
the unsigned executable this build makes (README, "Releasing").

Usage: finish_executable.py EXE
"""

import array
import os
import struct
import sys


def pe_checksum(data, checksum_at):
    """The image checksum: the file's 16-bit words summed with end-around
    carry, the checksum field itself skipped, plus the file's length."""
    words = array.array("H")
    words.frombytes(data)
    if sys.byteorder == "big":
        words.byteswap()
    field = checksum_at // 2
    total = sum(words) - words[field] - words[field + 1]
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def finish(path):
    with open(path, "rb") as stream:
        data = bytearray(stream.read())

    if data[:2] != b"MZ" or len(data) < 0x40:
        sys.exit(f"finish_executable.py: {path} is not a Windows executable")
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        sys.exit(f"finish_executable.py: {path} has no PE header")
    # The optional header follows the 4-byte signature and the 20-byte file
    # header; its checksum is 64 bytes in, for PE32 and PE32+ alike.
    checksum_at = header + 4 + 20 + 64

    data += bytes(-len(data) % 8)
    struct.pack_into("<I", data, checksum_at, 0)
    struct.pack_into("<I", data, checksum_at, pe_checksum(data, checksum_at))

    with open(path, "r+b") as stream:
        stream.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    try:
        finish(path)
    except BaseException:
        # A half-finished executable would look up to date to the next build
        # and could be signed or shipped as it is: it goes, and is linked again.
        os.remove(path)
        raise


if __name__ == "__main__":
    main()
