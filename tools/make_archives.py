#!/usr/bin/python3
"""Writes the plug-in archives an installer build embeds, one per format of
installer/core/PluginFormats.json (vst3.zip, clap.zip, aax.zip), in the exact
layout the installer expects, and the small PE files the version-detection
tests read.

The layout: every entry is rooted at the bundle name the installer looks for,
the product name with "_" as a space plus the format's extension ("Foo
Bar.vst3\\..."); the VST3 and AAX plug-in files sit at
Contents\\x86_64-win\\<bundle name> and Contents\\x64\\<bundle name>, the CLAP
plug-in is the bundle itself. The zip files are written here field by field
rather than with zipfile, because the install engine and its tests rely on
the exact entry layout: backslash separators, stored directory entries (one
per folder directly inside the bundle), deflated files, version 2.0 on
MS-DOS, no extra fields, no data descriptors. Names are ASCII, or UTF-8 with
the zip's UTF-8 flag (bit 11) set, as the installer reads every name. The
archives of a maker's bundles keep the source files' times; the stand-ins and
the demo have fixed ones, so that their rebuilds are byte-identical.

Commands:

  make_archives.py pack --product NAME --version X.Y.Z[.B] --vst3 PATH --clap FILE --aax PATH --out DIR
      A maker's archives. PATH is a bundle folder (its contents are written
      below the bundle name, its plug-in file named as the installer expects)
      or the plug-in binary alone. Each plug-in file must carry the version
      (X.Y.Z: with any build number B after it).

  make_archives.py stand-in-binary --product NAME --version X.Y.Z[.B] --maker NAME --format FMT --out FILE
      One small plug-in binary carrying the version, for a maker who wants to
      try pack before the real plug-ins are built (needs mingw-w64).

  make_archives.py stand-ins --product NAME --version X.Y.Z --maker NAME --out DIR
      Archives of small stand-in binaries carrying the version, built with
      mingw-w64, for trying a rebuild (tools/test-product.sh).

  make_archives.py demo --out DIR
      The demo product's archives: stand-ins padded to the sizes of a
      shipping build. Rebuilds are byte-identical.

  make_archives.py fixtures
      The PE files of the version-detection tests, into tests/fixtures/pe.
"""

import argparse
import hashlib
import json
import math
import os
import struct
import time
import subprocess
import sys
import tempfile
import zlib

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
SOURCES = os.path.join(TOOLS, "resources")
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "pe")

sys.path.insert(0, TOOLS)
import make_artwork  # noqa: E402

CC = "x86_64-w64-mingw32-gcc"
WINDRES = "x86_64-w64-mingw32-windres"

# The demo product, and the maker named in its stand-ins' version resources.
DEMO_PRODUCT = "Fernwick4"
DEMO_VERSION = (4, 2, 0)
DEMO_MAKER = "Quillfen"
STAND_IN_YEAR = "2026"

# 2026-11-16 10:42:00, as a DOS time and date.
DOS_TIME = (10 << 11) | (42 << 5) | (0 // 2)
DOS_DATE = ((2026 - 1980) << 9) | (11 << 5) | 16

# Archive sizes of the demo's shipping build; the padding is tuned to hit them.
DEMO_SIZES = {"vst3": 10862314, "clap": 10706277, "aax": 10765367}

# The formats of the installer's table, by command-line word: the bundle
# extension and the folder levels of the plug-in file (None: the bundle is the
# file), the entry point each format's binary exports, and its archive's name.
with open(os.path.join(ROOT, "installer", "core", "PluginFormats.json"), encoding="utf-8") as table:
    FORMAT_ROWS = json.load(table)["formats"]
FORMATS = {row["word"]: (row["extension"], row["versionFolder"].split("/") if row["bundle"] == "folder" else None)
           for row in FORMAT_ROWS}
ENTRY_POINTS = {row["word"]: row["entryPoint"] for row in FORMAT_ROWS}
ARCHIVES = {row["word"]: row["archive"] for row in FORMAT_ROWS}

DESKTOP_INI = b"[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\nIconFile=Plugin.ico\r\nIconIndex=0\r\n"


def bundle_name(product, fmt):
    """The name the installer gives the bundle: "_" is shown, and installed, as a space."""
    return product.replace("_", " ") + FORMATS[fmt][0]


def parse_version(text):
    """X.Y.Z, or X.Y.Z.B with a build number: a version resource holds four
    fields of 16 bits, so a larger field could never be written."""
    parts = text.split(".")
    if not 1 <= len(parts) <= 4 or not all(p.isdigit() for p in parts):
        raise SystemExit(f"make_archives.py: version {text!r} is not X.Y.Z or X.Y.Z.B")
    if any(int(p) > 0xFFFF for p in parts):
        raise SystemExit(f"make_archives.py: version {text!r} has a field above 65535, more than a version resource holds")
    numbers = [int(p) for p in parts] + [0] * (3 - len(parts))
    return tuple(numbers)


def version_text(version):
    return ".".join(map(str, version))


def dos_time(mtime):
    """A file's modification time as a DOS (time, date) pair in local time, as
    zip tools write it; DOS dates start in 1980."""
    t = time.localtime(max(mtime, time.mktime((1980, 1, 1, 0, 0, 0, 0, 0, -1))))
    if t.tm_year > 2107:
        t = time.localtime(time.mktime((2107, 12, 31, 23, 59, 58, 0, 0, -1)))
    return (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2), ((t.tm_year - 1980) << 9) | (t.tm_mon << 5) | t.tm_mday


# ---------------------------------------------------------------------------
# Zip writing


class ZipWriter:
    """Writes a zip archive with exactly the fields the installer expects."""

    VERSION = 20  # 2.0, host system 0 (MS-DOS) in the high byte

    def __init__(self):
        self.data = bytearray()
        self.central = bytearray()
        self.count = 0

    def _add(self, name, method, crc, stored, size, when=None):
        raw_name = name.encode("utf-8")
        flags = 0 if raw_name.isascii() else 0x800
        entry_time, entry_date = when or (DOS_TIME, DOS_DATE)
        offset = len(self.data)
        if len(stored) > 0xFFFFFFFF or offset > 0xFFFFFFFF or len(raw_name) > 0xFFFF:
            raise SystemExit(f"make_archives.py: entry '{name}' is too large for a zip archive without zip64")
        self.data += struct.pack(
            "<IHHHHHIIIHH", 0x04034B50, self.VERSION, flags, method, entry_time, entry_date, crc, len(stored), size, len(raw_name), 0
        )
        self.data += raw_name + stored
        self.central += struct.pack(
            "<IHHHHHHIIIHHHHHII",
            0x02014B50,
            self.VERSION,
            self.VERSION,
            flags,
            method,
            entry_time,
            entry_date,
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

    def add_directory(self, name, when=None):
        assert name.endswith("\\")
        self._add(name, 0, 0, b"", 0, when)

    def add_file(self, name, content, deflated=None, when=None):
        if deflated is None:
            deflated = deflate(content)
        self._add(name, 8, zlib.crc32(content), deflated, len(content), when)

    def finish(self):
        start = len(self.data)
        out = bytes(self.data) + bytes(self.central)
        if self.count > 0xFFFF:
            raise SystemExit("make_archives.py: more than 65535 entries, too many for a zip archive without zip64")
        out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, self.count, self.count, len(self.central), start, 0)
        return out


def deflate(content):
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return compressor.compress(content) + compressor.flush()


# ---------------------------------------------------------------------------
# Bundle files


def module_info(product, version, maker):
    """The VST 3 module information of a stand-in bundle (Contents/Resources)."""

    def cid(tag):
        return hashlib.sha256(f"{maker} {product} {tag}".encode()).hexdigest()[:32].upper()

    version = "%d.%d.%d" % version
    info = {
        "Name": product,
        "Version": version,
        "Factory Info": {
            "Vendor": maker,
            "URL": "https://www.example.com/products",
            "E-Mail": "mailto:help@example.com",
            "Flags": {"Unicode": True, "Classes Discardable": False, "Component Non Discardable": False},
        },
        # Hosts swap projects saved with the previous major version over to this one.
        "Compatibility": [{"New": cid("processor"), "Old": [cid("processor 3")]}],
        "Classes": [
            {
                "CID": cid("processor"),
                "Category": "Audio Module Class",
                "Name": product,
                "Vendor": maker,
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
                "Name": product + "Controller",
                "Vendor": maker,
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


def build_binary(workdir, name, version, entry=None, pad=None, product=DEMO_PRODUCT, maker=DEMO_MAKER):
    """Compiles a stand-in plug-in DLL. version is (major, minor, patch), with
    a build number as a fourth field if wanted, or None for a file with no
    version resource; pad is the padding bytes."""
    objects = []
    if version is not None:
        version = tuple(version) + (0,) * (4 - len(version))
        with open(os.path.join(SOURCES, "version.rc"), encoding="utf-8") as f:
            rc_text = f.read()
        for key, value in (("@PRODUCT@", product), ("@MAKER@", maker), ("@YEAR@", STAND_IN_YEAR), ("@FILE_NAME@", name)):
            # A quote inside an .rc string is written twice.
            rc_text = rc_text.replace(key, value.replace('"', '""'))
        rc = os.path.join(workdir, "version.rc")
        with open(rc, "w", encoding="utf-8") as f:
            f.write(rc_text)
        res = os.path.join(workdir, "version.o")
        subprocess.run(
            [
                WINDRES,
                "-DVER_MAJOR=%d" % version[0],
                "-DVER_MINOR=%d" % version[1],
                "-DVER_PATCH=%d" % version[2],
                "-DVER_BUILD=%d" % version[3],
                "-DVER_TEXT=%d.%d.%d.%d" % version,
                rc,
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
    # The linker writes the file name into the export table: it is the name
    # the plug-in file is installed under.
    out = os.path.join(workdir, name)
    subprocess.run([CC] + flags + [os.path.join(SOURCES, "plugin.c")] + objects + ["-o", out], check=True)
    with open(out, "rb") as f:
        return f.read()


def pe_file_version(data):
    """The fixed file version of a PE file's version resource as (a, b, c, d),
    or None: found by the VS_FIXEDFILEINFO signature that starts it."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0 or at + 16 > len(data):
        return None
    ms, ls = struct.unpack_from("<II", data, at + 8)
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


# ---------------------------------------------------------------------------
# Archives


def source_times(path):
    """The DOS times of a maker's files and folders, keyed as in the bundle tree."""
    times = {}
    for folder, subfolders, files in os.walk(path):
        for name in subfolders + files:
            full = os.path.join(folder, name)
            times[tuple(os.path.relpath(full, path).split(os.sep))] = dos_time(os.stat(full).st_mtime)
    return times


def bundle_tree(fmt, product, plugin, extra=None):
    """A bundle as {relative path (folder levels as a tuple): bytes}, with the
    plug-in binary where the installer reads its version."""
    if FORMATS[fmt][1] is None:
        return {(): plugin}
    tree = dict(extra or {})
    tree[tuple(FORMATS[fmt][1]) + (bundle_name(product, fmt),)] = plugin
    return tree


def read_bundle(fmt, product, path):
    """A maker's bundle folder (or its plug-in binary alone) as a bundle tree
    and the times of its files and folders; the plug-in file is renamed to the
    name the installer looks for."""
    if FORMATS[fmt][1] is None or os.path.isfile(path):
        if not os.path.isfile(path):
            raise SystemExit(f"make_archives.py: {path}: a {FORMATS[fmt][0]} plug-in is a single file")
        with open(path, "rb") as f:
            tree = bundle_tree(fmt, product, f.read())
        return tree, {key: dos_time(os.stat(path).st_mtime) for key in tree}
    times = source_times(path)
    tree = {}
    for folder, subfolders, files in os.walk(path):
        subfolders.sort()
        for name in files:
            full = os.path.join(folder, name)
            with open(full, "rb") as f:
                tree[tuple(os.path.relpath(full, path).split(os.sep))] = f.read()
    inner = tuple(FORMATS[fmt][1])
    plugins = [key for key in tree if key[:-1] == inner and key[-1].endswith(FORMATS[fmt][0])]
    if len(plugins) != 1:
        raise SystemExit(f"make_archives.py: {path}: expected one {FORMATS[fmt][0]} file in {'/'.join(inner)}, found {len(plugins)}")
    tree[inner + (bundle_name(product, fmt),)] = tree.pop(plugins[0])
    times[inner + (bundle_name(product, fmt),)] = times[plugins[0]]
    return tree, times


def archive_entries(fmt, product, tree, times=None):
    """(name, content or None for a directory, DOS time or None for the fixed
    one) in archive order: a directory entry for each folder directly inside
    the bundle, then the bundle's own files, then each folder's files, depth
    first, in name order."""
    times = times or {}
    root = bundle_name(product, fmt)
    if FORMATS[fmt][1] is None:
        return [(root, tree[()], times.get(()))]

    def order(key):
        return [part.casefold() for part in key]

    top_folders = sorted({key[0] for key in tree if len(key) > 1}, key=str.casefold)
    entries = [(root + "\\" + folder + "\\", None, times.get((folder,))) for folder in top_folders]
    files = sorted(tree, key=lambda key: (len(key) > 1, order(key)))
    entries += [("\\".join((root,) + key), tree[key], times.get(key)) for key in files]
    return entries


def write_archive(entries):
    zw = ZipWriter()
    for name, content, when in entries:
        if content is None:
            zw.add_directory(name, when)
        else:
            zw.add_file(name, content, when=when)
    return zw.finish()


def write_file(out, fmt, archive):
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, ARCHIVES[fmt])
    with open(path, "wb") as f:
        f.write(archive)
    print(f"wrote {path} ({len(archive)} bytes)")


def check_version(fmt, product, tree, version):
    """The plug-in file must carry the version: X.Y.Z with any build number,
    or exactly X.Y.Z.B when a build number is given."""
    key = () if FORMATS[fmt][1] is None else tuple(FORMATS[fmt][1]) + (bundle_name(product, fmt),)
    found = pe_file_version(tree[key])
    if found is None or found[: len(version)] != version:
        shown = "no version resource" if found is None else "version " + version_text(found)
        raise SystemExit(f"make_archives.py: the {fmt} plug-in file carries {shown}; the product version is {version_text(version)}")


def stand_in_extras(product, version, maker, fmt):
    """The files beside the plug-in binary in a stand-in folder bundle."""
    extra = {("desktop.ini",): DESKTOP_INI, ("Plugin.ico",): make_artwork.plugin_icon()}
    if fmt == "vst3":
        extra[("Contents", "Resources", "moduleinfo.json")] = module_info(product, version, maker)
    return extra


def demo_archive(fmt, workdir):
    """One demo archive, tuning the binary's padding until the archive has its
    target size (or the closest size the search finds)."""
    if fmt not in DEMO_SIZES:
        raise SystemExit(f"make_archives.py: the demo has no shipping size for {fmt}; add it to DEMO_SIZES")
    target = DEMO_SIZES[fmt]
    seed = f"{DEMO_PRODUCT}-{fmt}"
    name = bundle_name(DEMO_PRODUCT, fmt)
    extra = stand_in_extras(DEMO_PRODUCT, DEMO_VERSION, DEMO_MAKER, fmt)
    # Fill with whole blocks to a little below the target, judged by how well
    # one cycle of block kinds compresses; the tail of noise after them then
    # moves the archive size almost byte for byte.
    cycle = 8 * 65536
    ratio = len(deflate(padding(seed, cycle))) / cycle
    base = padding(seed, int((target - 65536) / ratio) // 65536 * 65536)

    def archive_for(tail, variant):
        noise = hashlib.shake_256(f"{seed}:tail:{variant}".encode()).digest(tail)
        binary = build_binary(workdir, name, DEMO_VERSION, ENTRY_POINTS[fmt], base + noise)
        return write_archive(archive_entries(fmt, DEMO_PRODUCT, bundle_tree(fmt, DEMO_PRODUCT, binary, extra)))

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
    return archive_for(tail, variant)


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
    parser = argparse.ArgumentParser(description="Writes the installer's plug-in archives.")
    commands = parser.add_subparsers(dest="command", required=True)
    pack = commands.add_parser("pack", help="a maker's archives from its plug-in files or bundle folders")
    stand_ins = commands.add_parser("stand-ins", help="archives of small stand-in binaries")
    demo = commands.add_parser("demo", help="the demo product's archives")
    commands.add_parser("fixtures", help="the PE files of the version-detection tests")
    stand_in_binary = commands.add_parser("stand-in-binary", help="one small plug-in binary carrying a version")
    for command in (pack, stand_ins, stand_in_binary):
        command.add_argument("--product", required=True, help='the product name as product.cmake gives it, e.g. "Foo_Bar"')
        command.add_argument("--version", required=True, help="the product version, X.Y.Z")
    for fmt in FORMATS:
        pack.add_argument("--" + fmt, required=True, metavar="PATH", help=f"the {fmt} bundle folder or plug-in file")
    for command in (stand_ins, stand_in_binary):
        command.add_argument("--maker", required=True, help="the maker named in the version resources")
    stand_in_binary.add_argument("--format", required=True, choices=sorted(FORMATS), help="the format whose entry point it exports")
    stand_in_binary.add_argument("--out", required=True, help="the file written")
    for command in (pack, stand_ins, demo):
        command.add_argument("--out", required=True, help="the folder the archives are written to")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as workdir:
        if args.command == "fixtures":
            build_fixtures(workdir)
        elif args.command == "demo":
            for fmt in FORMATS:
                write_file(args.out, fmt, demo_archive(fmt, workdir))
        elif args.command == "stand-in-binary":
            version = parse_version(args.version)
            fmt = args.format
            binary = build_binary(workdir, bundle_name(args.product, fmt), version, ENTRY_POINTS[fmt], None, args.product, args.maker)
            with open(args.out, "wb") as f:
                f.write(binary)
            print(f"wrote {args.out} ({len(binary)} bytes, version {version_text(pe_file_version(binary))})")
        elif args.command == "stand-ins":
            version = parse_version(args.version)
            for fmt in FORMATS:
                binary = build_binary(workdir, bundle_name(args.product, fmt), version, ENTRY_POINTS[fmt], None, args.product, args.maker)
                extra = stand_in_extras(args.product, version, args.maker, fmt)
                tree = bundle_tree(fmt, args.product, binary, extra)
                write_file(args.out, fmt, write_archive(archive_entries(fmt, args.product, tree)))
        else:
            version = parse_version(args.version)
            bundles = {fmt: read_bundle(fmt, args.product, getattr(args, fmt)) for fmt in FORMATS}
            for fmt, (tree, _) in bundles.items():
                check_version(fmt, args.product, tree, version)
            for fmt, (tree, times) in bundles.items():
                write_file(args.out, fmt, write_archive(archive_entries(fmt, args.product, tree, times)))


if __name__ == "__main__":
    main()
