#!/usr/bin/python3
"""Builds the three plug-in archives the installer embeds (vst3.zip, clap.zip,
aax.zip) and the small PE files the version-detection tests read.

The plug-in binaries are stand-ins: real Windows x64 DLLs from mingw-w64 with
a version resource (tools/resources/plugin.c and version.rc), padded with
seeded table data so each archive has the size of a shipping build. The zip
files are written here field by field rather than with zipfile, because the
install engine and its tests rely on the exact entry layout: backslash
separators, stored directory entries, deflated files, version 2.0 on MS-DOS,
no extra fields, no data descriptors, fixed timestamps.

Usage: make_archives.py [--fixtures-only]
"""

import hashlib
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
SOURCES = os.path.join(TOOLS, "resources")
RESOURCES = os.path.join(ROOT, "resources")
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "pe")

sys.path.insert(0, TOOLS)
import make_artwork  # noqa: E402

CC = "x86_64-w64-mingw32-gcc"
WINDRES = "x86_64-w64-mingw32-windres"

PRODUCT = "Fernwick4"
VERSION = (4, 2, 0)

# 2026-11-16 10:42:00, as a DOS time and date.
DOS_TIME = (10 << 11) | (42 << 5) | (0 // 2)
DOS_DATE = ((2026 - 1980) << 9) | (11 << 5) | 16

# Archive sizes of the shipping build; the padding is tuned to hit them.
TARGET_SIZES = {"vst3": 10862314, "clap": 10706277, "aax": 10765367}

# Exported entry point of each format's binary.
ENTRY_POINTS = {"vst3": "GetPluginFactory", "clap": "clap_entry", "aax": "ACFRegisterPlugin"}

DESKTOP_INI = b"[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\nIconFile=Plugin.ico\r\nIconIndex=0\r\n"


# ---------------------------------------------------------------------------
# Zip writing


class ZipWriter:
    """Writes a zip archive with exactly the fields the installer expects."""

    VERSION = 20  # 2.0, host system 0 (MS-DOS) in the high byte

    def __init__(self):
        self.data = bytearray()
        self.central = bytearray()
        self.count = 0

    def _add(self, name, method, crc, stored, size):
        raw_name = name.encode("ascii")
        offset = len(self.data)
        self.data += struct.pack(
            "<IHHHHHIIIHH", 0x04034B50, self.VERSION, 0, method, DOS_TIME, DOS_DATE, crc, len(stored), size, len(raw_name), 0
        )
        self.data += raw_name + stored
        self.central += struct.pack(
            "<IHHHHHHIIIHHHHHII",
            0x02014B50,
            self.VERSION,
            self.VERSION,
            0,
            method,
            DOS_TIME,
            DOS_DATE,
            crc,
            len(stored),
            size,
            len(raw_name),
            0,
            0,
            0,
            0,
            0,
            offset,
        )
        self.central += raw_name
        self.count += 1

    def add_directory(self, name):
        assert name.endswith("\\")
        self._add(name, 0, 0, b"", 0)

    def add_file(self, name, content, deflated=None):
        if deflated is None:
            deflated = deflate(content)
        self._add(name, 8, zlib.crc32(content), deflated, len(content))

    def finish(self):
        start = len(self.data)
        out = bytes(self.data) + bytes(self.central)
        out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, self.count, self.count, len(self.central), start, 0)
        return out


def deflate(content):
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return compressor.compress(content) + compressor.flush()


# ---------------------------------------------------------------------------
# Bundle files


def module_info():
    """The VST 3 module information of the bundle (Contents/Resources)."""

    def cid(tag):
        return hashlib.sha256(f"Quillfen {PRODUCT} {tag}".encode()).hexdigest()[:32].upper()

    version = "%d.%d.%d" % VERSION
    info = {
        "Name": PRODUCT,
        "Version": version,
        "Factory Info": {
            "Vendor": "Quillfen",
            "URL": "https://www.example.com/products",
            "E-Mail": "mailto:help@example.com",
            "Flags": {"Unicode": True, "Classes Discardable": False, "Component Non Discardable": False},
        },
        # Hosts swap projects saved with the 3.x plug-in over to this one.
        "Compatibility": [{"New": cid("processor"), "Old": [cid("processor 3")]}],
        "Classes": [
            {
                "CID": cid("processor"),
                "Category": "Audio Module Class",
                "Name": PRODUCT,
                "Vendor": "Quillfen",
                "Version": version,
                "SDKVersion": "VST 3.7.12",
                "Sub Categories": ["Instrument", "Synth"],
                "Class Flags": 1,
                "Cardinality": 2147483647,
                "Snapshots": [],
            },
            {
                "CID": cid("controller"),
                "Category": "Component Controller Class",
                "Name": PRODUCT + "Controller",
                "Vendor": "Quillfen",
                "Version": version,
                "SDKVersion": "VST 3.7.12",
                "Sub Categories": [],
                "Class Flags": 0,
                "Cardinality": 2147483647,
                "Snapshots": [],
            },
        ],
    }
    return (json.dumps(info, indent=2) + "\n").encode("utf-8")


def padding(seed, size):
    """Table data for a plug-in binary: a deterministic mix of wavetables
    (smooth, fairly compressible), sample data (incompressible), parameter
    tables (very compressible) and noise, in 64 KiB blocks."""
    block = 65536
    out = bytearray()
    index = 0
    while len(out) < size:
        kind = index % 8
        if kind in (0, 4):
            # 16 frames of 2048 16-bit samples, morphing from a sine towards
            # a band-limited saw as the frames go on
            frames = bytearray()
            top = 2 + index % 11
            for frame in range(16):
                mix = frame / 15
                weights = [1.0] + [mix / h for h in range(2, top + 1)]
                for i in range(2048):
                    phase = 2 * math.pi * i / 2048
                    value = sum(w * math.sin(phase * (h + 1)) for h, w in enumerate(weights))
                    frames += struct.pack("<h", int(max(-1.0, min(1.0, value * 0.55)) * 32767))
            out += frames
        elif kind in (2, 6):
            rows = bytearray()
            while len(rows) < block:
                n = len(rows) // 16
                rows += struct.pack("<ffII", n * 0.125, 1.0 / (1 + n), n % 128, 0)
            out += rows[:block]
        else:
            out += hashlib.shake_256(f"{seed}:{index}".encode()).digest(block)
        index += 1
    return bytes(out[:size])


def build_binary(workdir, name, version, entry=None, pad=None):
    """Compiles a stand-in plug-in DLL. version is (major, minor, patch) or
    None for a file with no version resource; pad is the padding bytes."""
    objects = []
    if version is not None:
        res = os.path.join(workdir, "version.o")
        subprocess.run(
            [
                WINDRES,
                "-DVER_MAJOR=%d" % version[0],
                "-DVER_MINOR=%d" % version[1],
                "-DVER_PATCH=%d" % version[2],
                "-DVER_TEXT=%d.%d.%d.0" % version,
                "-DFILE_NAME=" + name,
                os.path.join(SOURCES, "version.rc"),
                "-O",
                "coff",
                "-o",
                res,
            ],
            check=True,
        )
        objects.append(res)
    # A fixed image base and no timestamp: the default base is hashed from the
    # output path, which would make rebuilds differ.
    flags = ["-Os", "-s", "-shared", "-nostdlib", "-Wall", "-Wextra", "-Wl,-e,DllMain", "-Wl,--no-insert-timestamp", "-Wl,--disable-auto-image-base", "-Wl,--image-base=0x180000000"]
    if entry:
        flags.append("-DPLUGIN_ENTRY=" + entry)
    if pad is not None:
        pad_file = os.path.join(workdir, "padding.bin")
        with open(pad_file, "wb") as f:
            f.write(pad)
        flags.append('-DPADDING_FILE="%s"' % pad_file)
    out = os.path.join(workdir, name)
    subprocess.run([CC] + flags + [os.path.join(SOURCES, "plugin.c")] + objects + ["-o", out], check=True)
    with open(out, "rb") as f:
        return f.read()


# ---------------------------------------------------------------------------
# Archives


def archive_entries(fmt, binary, icon, info):
    """(name, content or None for a directory) in archive order."""
    if fmt == "clap":
        return [(f"{PRODUCT}.clap", binary)]
    bundle = f"{PRODUCT}.vst3" if fmt == "vst3" else f"{PRODUCT}.aaxplugin"
    entries = [(bundle + "\\Contents\\", None), (bundle + "\\desktop.ini", DESKTOP_INI), (bundle + "\\Plugin.ico", icon)]
    if fmt == "vst3":
        entries.append((bundle + "\\Contents\\Resources\\moduleinfo.json", info))
        entries.append((bundle + "\\Contents\\x86_64-win\\" + bundle, binary))
    else:
        entries.append((bundle + "\\Contents\\x64\\" + bundle, binary))
    return entries


def write_archive(entries, deflated_binary=None):
    zw = ZipWriter()
    for i, (name, content) in enumerate(entries):
        if content is None:
            zw.add_directory(name)
        elif i == len(entries) - 1 and deflated_binary is not None:
            zw.add_file(name, content, deflated_binary)
        else:
            zw.add_file(name, content)
    return zw.finish()


def build_archive(fmt, workdir, icon, info):
    """Builds one archive, tuning the binary's padding until the archive has
    its target size (or the closest size the search finds)."""
    target = TARGET_SIZES[fmt]
    seed = f"{PRODUCT}-{fmt}"
    name = f"{PRODUCT}.vst3" if fmt == "vst3" else (f"{PRODUCT}.clap" if fmt == "clap" else f"{PRODUCT}.aaxplugin")
    # Fill with whole blocks to a little below the target, judged by how well
    # one cycle of block kinds compresses; the tail of noise after them then
    # moves the archive size almost byte for byte.
    cycle = 8 * 65536
    ratio = len(deflate(padding(seed, cycle))) / cycle
    base = padding(seed, int((target - 65536) / ratio) // 65536 * 65536)

    def archive_for(tail, variant):
        noise = hashlib.shake_256(f"{seed}:tail:{variant}".encode()).digest(tail)
        binary = build_binary(workdir, name, VERSION, ENTRY_POINTS[fmt], base + noise)
        return write_archive(archive_entries(fmt, binary, icon, info))

    def size_for(tail, variant):
        size = len(archive_for(tail, variant))
        print(f"  {fmt}: padding tail {tail} (variant {variant}) gives {size} bytes", file=sys.stderr, flush=True)
        return size

    # Newton steps on the tail length. Deflate's choices make the size jitter
    # by a few bytes around the straight line, so near the target each step
    # also draws new noise, until one lands exactly.
    tail, variant = 0, 0
    best = None
    for step in range(60):
        size = size_for(tail, variant)
        if best is None or abs(size - target) < abs(best[2] - target):
            best = (tail, variant, size)
        if size == target:
            break
        if step == 0 and size > target:
            raise SystemExit(f"{fmt}: base padding already too large ({size} > {target})")
        if abs(size - target) < 64:
            variant += 1
        tail = max(0, tail + (target - size))
    tail, variant, _ = best
    archive = archive_for(tail, variant)
    size = len(archive)
    path = os.path.join(RESOURCES, f"{fmt}.zip")
    with open(path, "wb") as f:
        f.write(archive)
    print(f"wrote {path} ({size} bytes, target {target}, padding tail {tail}, variant {variant})")


# ---------------------------------------------------------------------------
# Version-detection fixtures: tiny DLLs, one per interesting version.

FIXTURE_VERSIONS = [
    ("version_4_2_0_0.dll", (4, 2, 0)),
    ("version_4_1_0_0.dll", (4, 1, 0)),
    ("version_4_10_0_0.dll", (4, 10, 0)),
    ("no_version.dll", None),
]


def build_fixtures(workdir):
    os.makedirs(FIXTURES, exist_ok=True)
    for name, version in FIXTURE_VERSIONS:
        data = build_binary(workdir, name, version)
        path = os.path.join(FIXTURES, name)
        with open(path, "wb") as f:
            f.write(data)
        print(f"wrote {path} ({len(data)} bytes)")


def main():
    with tempfile.TemporaryDirectory() as workdir:
        build_fixtures(workdir)
        if "--fixtures-only" in sys.argv:
            return
        icon = make_artwork.plugin_icon()
        info = module_info()
        for fmt in ("vst3", "clap", "aax"):
            build_archive(fmt, workdir, icon, info)


if __name__ == "__main__":
    main()
