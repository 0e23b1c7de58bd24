#!/usr/bin/python3
"""Writes the inputs of the benchmark into a folder.

  make_bench_files.py OUT            plugin-small.vst3 (about 100 KB) and
                                     plugin-large.vst3 (25 MB): PE images with a
                                     version resource, alike but for the size of
                                     their table data
  make_bench_files.py OUT --archives also vst3.zip, clap.zip and aax.zip of the
                                     shipping sizes and entry layout, for a tree
                                     whose resources/ archives are not those sizes
  make_bench_files.py --product OUT KIND [AMOUNT]
                                     a whole product folder (product.cmake, the
                                     three archives, release notes, licence,
                                     logo) to build with -DQF_PRODUCT_DIR=OUT:
                                       incompressible MIB / compressible MIB:
                                         about MIB MiB of sample data per format
                                         (default 150)
                                       small-files COUNT: COUNT small files per
                                         bundle, each in a folder of its own
                                         (default 5000; the CLAP bundle is one file)

The plug-in binaries mix what real ones hold: smooth wavetables (fairly
compressible), parameter tables (very compressible) and sample data and noise
(incompressible), in 64 KiB blocks. Everything is seeded, so reruns match.
"""

import json
import math
import os
import random
import struct
import sys
import zipfile
import zlib

PRODUCT = "Fernwick4"
VERSION = (4, 2, 0, 0)
# The demo's shipping archive sizes; a format it does not ship takes the smallest.
SHIPPING_SIZES = {"vst3": 10862314, "clap": 10706277, "aax": 10765367}
BLOCK = 65536

# The installer's format table, by command-line word.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "installer", "core", "PluginFormats.json"),
          encoding="utf-8") as table:
    FORMATS = {row["word"]: row for row in json.load(table)["formats"]}
SIZES = {word: SHIPPING_SIZES.get(word, min(SHIPPING_SIZES.values())) for word in FORMATS}


def version_folder(fmt):
    """The folder, inside a folder bundle, of the plug-in file; None for a single-file bundle."""
    row = FORMATS[fmt]
    return row["versionFolder"].replace("/", "\\") if row["bundle"] == "folder" else None


def table_data(seed, size):
    rng = random.Random(seed)
    # 16 frames of 2048 16-bit samples, morphing from a sine towards a
    # band-limited saw: no frame repeats another.
    waves = []
    for variant in range(4):
        frames = bytearray()
        for frame in range(16):
            mix = frame / 15
            weights = [1.0] + [mix / h for h in range(2, 4 + 3 * variant)]
            for i in range(2048):
                phase = 2 * math.pi * i / 2048
                value = sum(w * math.sin(phase * (h + 1)) for h, w in enumerate(weights))
                frames += struct.pack("<h", int(max(-1.0, min(1.0, value * 0.55)) * 32767))
        waves.append(bytes(frames))
    rows = b"".join(struct.pack("<ffII", n * 0.125, 1.0 / (1 + n), n % 128, 0) for n in range(BLOCK // 16))
    out = bytearray()
    index = 0
    while len(out) < size:
        kind = index % 8
        if kind in (0, 4):
            out += waves[index % 4]
        elif kind in (2, 6):
            out += rows
        else:
            out += rng.randbytes(BLOCK)
        index += 1
    return bytes(out[:size])


def version_resource(rva):
    """The .rsrc section: RT_VERSION / 1 / 0x409 -> VS_VERSIONINFO."""
    def directory(entry_id, target):
        return struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", entry_id, target)

    ms = (VERSION[0] << 16) | VERSION[1]
    ls = (VERSION[2] << 16) | VERSION[3]
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, ms, ls, ms, ls, 0x3F, 0, 0x40004, 2, 0, 0, 0)
    key = "VS_VERSION_INFO\0".encode("utf-16-le")
    block = struct.pack("<HHH", 6 + len(key) + 2 + len(fixed), len(fixed), 0) + key + b"\0\0" + fixed
    data_entry_at = 3 * 24
    block_at = data_entry_at + 16
    rsrc = directory(16, 0x80000000 | 24) + directory(1, 0x80000000 | 48) + directory(0x409, data_entry_at)
    rsrc += struct.pack("<IIII", rva + block_at, len(block), 0, 0) + block
    return rsrc


def align(value, to):
    return (value + to - 1) // to * to


def pe_image(tables):
    """A PE32+ DLL: headers, .text, .rdata with the tables, .rsrc last."""
    file_align, section_align = 0x200, 0x1000
    text = b"\x31\xc0\xff\xc0\xc3"  # DllMain: return TRUE
    sections = [(b".text", text, 0x60000020), (b".rdata", tables, 0x40000040)]
    rva = section_align
    raw = 0x400
    layout = []
    for name, data, flags in sections:
        layout.append((name, data, flags, rva, raw))
        rva += align(max(len(data), 1), section_align)
        raw += align(len(data), file_align)
    rsrc = version_resource(rva)
    layout.append((b".rsrc", rsrc, 0x40000040, rva, raw))
    size_of_image = rva + align(len(rsrc), section_align)

    coff = struct.pack("<HHIIIHH", 0x8664, len(layout), 0, 0, 0, 240, 0x2022)
    opt = struct.pack("<HBBIIIII", 0x20B, 2, 40, len(text), len(tables) + len(rsrc), 0, layout[0][3], layout[0][3])
    opt += struct.pack("<QIIHHHHHHIIIIHH", 0x180000000, section_align, file_align, 6, 0, 0, 0, 6, 0, 0, size_of_image, 0x400, 0, 2, 0x160)
    opt += struct.pack("<QQQQII", 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    directories = [(0, 0)] * 16
    directories[2] = (layout[2][3], len(rsrc))
    opt += b"".join(struct.pack("<II", a, s) for a, s in directories)
    headers = bytearray(0x400)
    headers[0:2] = b"MZ"
    headers[0x3C:0x40] = struct.pack("<I", 0x80)
    at = 0x80
    for part in (b"PE\0\0", coff, opt):
        headers[at:at + len(part)] = part
        at += len(part)
    for name, data, flags, srva, sraw in layout:
        header = struct.pack("<8sIIIIIIHHI", name, len(data), srva, align(len(data), file_align), sraw, 0, 0, 0, 0, flags)
        headers[at:at + 40] = header
        at += 40
    out = bytearray(headers)
    for name, data, flags, srva, sraw in layout:
        out += data + b"\0" * (align(len(data), file_align) - len(data))
    return bytes(out)


def plugin_file(seed, size):
    """A plug-in binary of exactly size bytes."""
    overhead = len(pe_image(b""))
    tables = table_data(seed, size - overhead - 0x200)
    image = pe_image(tables)
    return image + table_data(seed + ":overlay", size - len(image)) if len(image) < size else image


def write_zip(path, entries):
    with zipfile.ZipFile(path, "w") as z:
        for name, content in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 11, 16, 10, 42, 0))
            info.create_system = 0
            info.create_version = 20
            info.extract_version = 20
            info.external_attr = 0
            info.compress_type = zipfile.ZIP_STORED if content is None else zipfile.ZIP_DEFLATED
            z.writestr(info, b"" if content is None else content)
    return os.path.getsize(path)


def archive(out, fmt):
    bundle = PRODUCT + FORMATS[fmt]["extension"]
    ini = b"[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\nIconFile=Plugin.ico\r\nIconIndex=0\r\n"
    icon = table_data("icon", 26368)
    info = (b'{"Name": "' + PRODUCT.encode() + b'", "Version": "4.2.0"}').ljust(1191, b" ")
    path = os.path.join(out, FORMATS[fmt]["archive"])
    target = SIZES[fmt]

    def entries(binary):
        folder = version_folder(fmt)
        if folder is None:
            return [(bundle, binary)]
        inner = [(bundle + "\\Contents\\", None), (bundle + "\\desktop.ini", ini), (bundle + "\\Plugin.ico", icon)]
        if fmt == "vst3":
            inner.append((bundle + "\\Contents\\Resources\\moduleinfo.json", info))
        return inner + [(bundle + "\\" + folder + "\\" + bundle, binary)]

    # The binary is the mix followed by a tail of noise, which deflate stores:
    # one more byte of noise is about one more byte of archive, so a few
    # corrections of the tail's length reach the shipping size exactly.
    sample = table_data(fmt, 8 * BLOCK)
    base = table_data(fmt, int((target - BLOCK) * len(sample) / len(zlib.compress(sample, 6))) // BLOCK * BLOCK)
    noise = random.Random(fmt + ":tail").randbytes(4 * BLOCK)
    tail, got, tried = 0, 0, set()
    for _ in range(60):
        got = write_zip(path, entries(pe_image(base + noise[:tail])))
        if got == target:
            return
        tried.add(tail)
        step = target - got
        tail = max(0, tail + (step if abs(step) > 8 else (1 if step > 0 else -1)))
        while tail in tried:
            tail += 1 if step > 0 else -1
    sys.exit(f"make_bench_files: {fmt}.zip is {got} bytes, not {target}")


def payload(seed, kind, size):
    """Sample content: noise, or noise of four bits a byte, which deflate about halves."""
    data = random.Random(seed).randbytes(size)
    return data if kind == "incompressible" else data.translate(bytes(b & 0x0F for b in range(256)))


def product(out, kind, amount):
    here = os.path.dirname(os.path.abspath(__file__))
    resources = os.path.join(here, "..", "resources")
    os.makedirs(out, exist_ok=True)
    for name, source in (("product.cmake", os.path.join(here, "..", "product.cmake")),
                         ("CHANGELOG.md", os.path.join(resources, "CHANGELOG.md")),
                         ("LICENCE.txt", os.path.join(resources, "LICENCE.txt")),
                         ("logo_quillfen.svg", os.path.join(resources, "logo_quillfen.svg"))):
        with open(source, "rb") as f, open(os.path.join(out, name), "wb") as g:
            g.write(f.read())

    ini = b"[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\n"
    for fmt in FORMATS:
        folder = version_folder(fmt)
        bundle = PRODUCT + FORMATS[fmt]["extension"]
        if kind == "small-files":
            binary = pe_image(table_data(fmt, 64 * 1024))
        else:
            size = amount * 1024 * 1024
            # The CLAP bundle is the plug-in file alone, so its content is in the binary.
            binary = pe_image(payload(fmt, kind, size) if folder is None else table_data(fmt, 64 * 1024))
        if folder is None:
            entries = [(bundle, binary)]
        else:
            entries = [(bundle + "\\Contents\\", None), (bundle + "\\desktop.ini", ini),
                       (bundle + "\\" + folder + "\\" + bundle, binary)]
            if kind == "small-files":
                rng = random.Random(fmt + ":presets")
                for i in range(amount):
                    entries.append((bundle + "\\Contents\\Resources\\Presets\\%05d\\preset.xml" % i,
                                    b"<preset id='%d'>" % i + rng.randbytes(rng.randrange(200, 3000)).hex().encode() + b"</preset>"))
            else:
                entries.append((bundle + "\\Contents\\Resources\\Samples.bin", payload(fmt, kind, size)))
        write_zip(os.path.join(out, FORMATS[fmt]["archive"]), entries)


def main():
    if sys.argv[1:2] == ["--product"]:
        kind = sys.argv[3] if len(sys.argv) > 3 else "incompressible"
        if kind not in ("incompressible", "compressible", "small-files"):
            sys.exit("make_bench_files: the product's kind is incompressible, compressible or small-files")
        default = 5000 if kind == "small-files" else 150
        product(sys.argv[2], kind, int(sys.argv[4]) if len(sys.argv) > 4 else default)
        return
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "plugin-small.vst3"), "wb") as f:
        f.write(plugin_file("small", 100 * 1024))
    with open(os.path.join(out, "plugin-large.vst3"), "wb") as f:
        f.write(plugin_file("large", 25 * 1024 * 1024))
    if "--archives" in sys.argv[2:]:
        for fmt in SIZES:
            archive(out, fmt)


if __name__ == "__main__":
    main()
