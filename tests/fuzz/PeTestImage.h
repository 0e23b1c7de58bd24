#pragma once

// Builds small Windows PE images with a version resource, for the version reader's unit
// tests and for the fuzzer's seed corpus. Plain C++ so the corpus generator needs no JUCE.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PeTestImage
{
struct Options
{
    bool pe32Plus = true;
    bool withResources = true; // a .rsrc section and the resource data directory entry
    uint32_t versionTypeId = 16; // RT_VERSION; another id leaves the image without one
    uint16_t major = 4, minor = 2, build = 0, revision = 0;
};

/** Absolute file offsets of the fields that tests overwrite to damage an image. */
struct Layout
{
    size_t peSignature = 0, numberOfSections = 0, sizeOfOptionalHeader = 0;
    size_t optionalHeader = 0, numberOfRvaAndSizes = 0, resourceDataDirectory = 0;
    size_t sectionTable = 0, rsrcSectionHeader = 0;
    size_t rsrc = 0; // the .rsrc section's raw data
    uint32_t rsrcRva = 0;
    size_t rootDirectory = 0, versionTypeEntry = 0, nameDirectory = 0, nameEntry = 0;
    size_t languageDirectory = 0, languageEntry = 0, dataEntry = 0;
    size_t versionBlock = 0, fixedInfo = 0, versionBlockEnd = 0;
};

constexpr size_t lfanew = 0x3c;
constexpr size_t sectionHeaderSize = 40;
// Field offsets inside a section header and a resource directory.
constexpr size_t sectionVirtualSize = 8, sectionVirtualAddress = 12, sectionRawSize = 16, sectionRawPointer = 20;
constexpr size_t directoryNamedCount = 12, directoryIdCount = 14;

inline void put16 (std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = (uint8_t) v;
    b[at + 1] = (uint8_t) (v >> 8);
}

inline void put32 (std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    put16 (b, at, v & 0xffff);
    put16 (b, at + 2, v >> 16);
}

inline void putUtf16 (std::vector<uint8_t>& b, size_t at, const char* text)
{
    for (size_t i = 0;; ++i)
    {
        put16 (b, at + 2 * i, (uint8_t) text[i]);

        if (text[i] == 0)
            break;
    }
}

/** Lays out a DLL with a .text and a .rsrc section; the resource tree holds an icon group
        type and the version type, one name (id 1) and one language (0x409) below it, and a
        VS_VERSIONINFO block with VS_FIXEDFILEINFO and a VarFileInfo child.
    */
inline std::vector<uint8_t> build (const Options& options, Layout* layoutOut = nullptr)
{
    constexpr uint32_t fileAlignment = 0x200, sectionAlignment = 0x1000;
    constexpr uint32_t subdirectory = 0x80000000u;

    Layout l;
    const size_t peOffset = 0x80;
    const size_t optionalHeaderSize = options.pe32Plus ? 240 : 224;
    const uint32_t numSections = options.withResources ? 2 : 1;

    l.peSignature = peOffset;
    l.numberOfSections = peOffset + 4 + 2;
    l.sizeOfOptionalHeader = peOffset + 4 + 16;
    l.optionalHeader = peOffset + 24;
    const size_t dataDirectories = l.optionalHeader + (options.pe32Plus ? 112 : 96);
    l.numberOfRvaAndSizes = dataDirectories - 4;
    l.resourceDataDirectory = dataDirectories + 2 * 8;
    l.sectionTable = l.optionalHeader + optionalHeaderSize;
    l.rsrcSectionHeader = l.sectionTable + sectionHeaderSize;

    const uint32_t textRva = 0x1000, textRaw = 0x200;
    l.rsrcRva = 0x2000;
    l.rsrc = 0x400;

    // The resource tree, at offsets within the section.
    const uint32_t root = 0, nameDir = 0x20, languageDir = 0x38, data = 0x50, block = 0x60;
    const uint32_t fixedInfoSize = 52, varFileInfoSize = 68;
    const uint32_t blockSize = 40 + fixedInfoSize + varFileInfoSize;
    const uint32_t rsrcSize = block + blockSize;

    l.rootDirectory = l.rsrc + root;
    l.versionTypeEntry = l.rootDirectory + 16 + 8;
    l.nameDirectory = l.rsrc + nameDir;
    l.nameEntry = l.nameDirectory + 16;
    l.languageDirectory = l.rsrc + languageDir;
    l.languageEntry = l.languageDirectory + 16;
    l.dataEntry = l.rsrc + data;
    l.versionBlock = l.rsrc + block;
    l.fixedInfo = l.versionBlock + 40;
    l.versionBlockEnd = l.versionBlock + blockSize;

    std::vector<uint8_t> b (options.withResources ? l.rsrc + fileAlignment : l.rsrc, 0);

    // DOS header; the stub program is left out.
    b[0] = 'M';
    b[1] = 'Z';
    put32 (b, lfanew, (uint32_t) peOffset);

    // PE signature and COFF header.
    b[peOffset] = 'P';
    b[peOffset + 1] = 'E';
    put16 (b, peOffset + 4, options.pe32Plus ? 0x8664 : 0x14c);
    put16 (b, l.numberOfSections, numSections);
    put16 (b, l.sizeOfOptionalHeader, (uint32_t) optionalHeaderSize);
    put16 (b, peOffset + 4 + 18, options.pe32Plus ? 0x2022 : 0x2102); // DLL, executable

    // Optional header.
    const size_t o = l.optionalHeader;
    put16 (b, o, options.pe32Plus ? 0x20b : 0x10b);
    put32 (b, o + 4, textRaw); // SizeOfCode
    put32 (b, o + 16, textRva); // AddressOfEntryPoint
    put32 (b, o + 20, textRva); // BaseOfCode

    if (options.pe32Plus)
    {
        put32 (b, o + 24, 0x80000000u); // ImageBase 0x180000000
        put32 (b, o + 28, 1);
    }
    else
    {
        put32 (b, o + 24, l.rsrcRva); // BaseOfData
        put32 (b, o + 28, 0x10000000u); // ImageBase
    }

    put32 (b, o + 32, sectionAlignment);
    put32 (b, o + 36, fileAlignment);
    put16 (b, o + 40, 6); // MajorOperatingSystemVersion
    put16 (b, o + 48, 6); // MajorSubsystemVersion
    put32 (b, o + 56, (options.withResources ? l.rsrcRva : textRva) + sectionAlignment); // SizeOfImage
    put32 (b, o + 60, fileAlignment); // SizeOfHeaders
    put16 (b, o + 68, 2); // Subsystem: Windows GUI
    put16 (b, o + 70, 0x160); // DllCharacteristics: high entropy VA, dynamic base, NX
    put32 (b, l.numberOfRvaAndSizes, 16);

    if (options.withResources)
    {
        put32 (b, l.resourceDataDirectory, l.rsrcRva);
        put32 (b, l.resourceDataDirectory + 4, rsrcSize);
    }

    // Section table.
    auto putSection = [&b] (size_t at, const char* name, uint32_t virtualSize, uint32_t rva, uint32_t rawSize, uint32_t rawPointer, uint32_t characteristics)
    {
        for (size_t i = 0; name[i] != 0; ++i)
            b[at + i] = (uint8_t) name[i];

        put32 (b, at + sectionVirtualSize, virtualSize);
        put32 (b, at + sectionVirtualAddress, rva);
        put32 (b, at + sectionRawSize, rawSize);
        put32 (b, at + sectionRawPointer, rawPointer);
        put32 (b, at + 36, characteristics);
    };

    putSection (l.sectionTable, ".text", 1, textRva, textRaw, textRaw, 0x60000020u);
    b[textRaw] = 0xc3; // ret

    if (options.withResources)
    {
        putSection (l.rsrcSectionHeader, ".rsrc", rsrcSize, l.rsrcRva, fileAlignment, (uint32_t) l.rsrc, 0x40000040u);

        // Root: two id entries, sorted by id as linkers write them.
        put16 (b, l.rootDirectory + directoryIdCount, 2);
        put32 (b, l.rootDirectory + 16, 14); // RT_GROUP_ICON, sharing the name directory
        put32 (b, l.rootDirectory + 20, subdirectory | nameDir);
        put32 (b, l.versionTypeEntry, options.versionTypeId);
        put32 (b, l.versionTypeEntry + 4, subdirectory | nameDir);

        put16 (b, l.nameDirectory + directoryIdCount, 1);
        put32 (b, l.nameEntry, 1);
        put32 (b, l.nameEntry + 4, subdirectory | languageDir);

        put16 (b, l.languageDirectory + directoryIdCount, 1);
        put32 (b, l.languageEntry, 0x409);
        put32 (b, l.languageEntry + 4, data);

        put32 (b, l.dataEntry, l.rsrcRva + block);
        put32 (b, l.dataEntry + 4, blockSize);

        // VS_VERSIONINFO with its VS_FIXEDFILEINFO.
        const size_t v = l.versionBlock;
        put16 (b, v, blockSize);
        put16 (b, v + 2, fixedInfoSize);
        putUtf16 (b, v + 6, "VS_VERSION_INFO");

        const size_t f = l.fixedInfo;
        put32 (b, f, 0xfeef04bdu);
        put32 (b, f + 4, 0x00010000u); // dwStrucVersion
        put32 (b, f + 8, (uint32_t) options.major << 16 | options.minor); // dwFileVersionMS
        put32 (b, f + 12, (uint32_t) options.build << 16 | options.revision); // dwFileVersionLS
        put32 (b, f + 16, 0x00010000u); // dwProductVersionMS, deliberately not the file version
        put32 (b, f + 24, 0x3f); // dwFileFlagsMask
        put32 (b, f + 32, 0x40004); // dwFileOS: VOS_NT_WINDOWS32
        put32 (b, f + 36, 2); // dwFileType: VFT_DLL

        // VarFileInfo { Var "Translation" = 0x0409, 1200 }.
        const size_t var = f + fixedInfoSize;
        put16 (b, var, varFileInfoSize);
        put16 (b, var + 4, 1);
        putUtf16 (b, var + 6, "VarFileInfo");
        put16 (b, var + 32, 36);
        put16 (b, var + 34, 4);
        putUtf16 (b, var + 38, "Translation");
        put16 (b, var + 64, 0x409);
        put16 (b, var + 66, 1200);
    }

    if (layoutOut != nullptr)
        *layoutOut = l;

    return b;
}
} // namespace PeTestImage
