#include "platform/PeVersion.h"

namespace
{
using juce::uint16;
using juce::uint32;
using juce::uint64;
using juce::uint8;

//==============================================================================
// Bounds that no real image comes near; they keep the reads small on hostile files.
constexpr uint32 maxSections = 96; // the Windows loader refuses images with more
constexpr uint32 maxDirectoryEntries = 128;

constexpr uint32 dosHeaderSize = 64;
constexpr uint32 lfanewOffset = 0x3c;
constexpr uint32 coffHeaderSize = 20;
constexpr uint32 sectionHeaderSize = 40;
constexpr uint32 dataDirectoryEntrySize = 8;
constexpr uint32 resourceDataDirectoryIndex = 2;

constexpr uint16 pe32Magic = 0x10b;
constexpr uint16 pe32PlusMagic = 0x20b;

constexpr uint32 resourceDirectorySize = 16;
constexpr uint32 resourceEntrySize = 8;
constexpr uint32 resourceDataEntrySize = 16;
constexpr uint32 subdirectoryFlag = 0x80000000u;
constexpr uint32 rtVersion = 16;

// VS_VERSIONINFO: wLength, wValueLength, wType, then the key "VS_VERSION_INFO" in
// UTF-16 with its terminator, padded to 32 bits, then VS_FIXEDFILEINFO.
constexpr uint32 versionKeyOffset = 6;
constexpr uint32 versionKeyLength = 16; // characters, terminator included
constexpr uint32 fixedInfoOffset = 40;
constexpr uint32 fixedInfoSize = 52;
constexpr uint32 versionBlockMinSize = fixedInfoOffset + fixedInfoSize;
constexpr uint32 fixedInfoSignature = 0xfeef04bd;

inline uint16 readU16 (const uint8* p) noexcept { return juce::ByteOrder::littleEndianShort (p); }
inline uint32 readU32 (const uint8* p) noexcept { return juce::ByteOrder::littleEndianInt (p); }

//==============================================================================
/** Exact reads at absolute offsets of the stream, refusing anything past its end. */
class ImageReader
{
public:
    explicit ImageReader (juce::InputStream& s)
        : stream (s), totalLength (s.getTotalLength())
    {
    }

    /** Fills dest with numBytes from offset, or returns false if they are not all there. */
    bool read (uint64 offset, void* dest, uint32 numBytes)
    {
        // Offsets are sums of a few 32-bit fields, so they always fit in 64 bits.
        if (offset > maxOffset || (hasLength() && offset + numBytes > (uint64) totalLength))
            return false;

        if (! stream.setPosition ((juce::int64) offset) || stream.getPosition() != (juce::int64) offset)
            return false;

        return stream.read (dest, (int) numBytes) == (int) numBytes;
    }

    /** True when the stream knows its length, so ranges can be checked before reading. */
    bool hasLength() const noexcept { return totalLength >= 0; }

    uint64 getLength() const noexcept { return (uint64) totalLength; }

private:
    static constexpr uint64 maxOffset = (uint64) 1 << 48;

    juce::InputStream& stream;
    const juce::int64 totalLength;
};

//==============================================================================
struct Section
{
    uint32 virtualAddress = 0, virtualSize = 0, rawSize = 0, rawPointer = 0;
};

/** A range of the file: where some data starts and how many of its bytes the file holds. */
struct FileRange
{
    uint64 offset = 0, size = 0;
};

/** Maps an RVA to the bytes of its section that are stored in the file. */
std::optional<FileRange> mapRva (const std::vector<Section>& sections, uint32 rva)
{
    for (const auto& s : sections)
    {
        // A zero virtual size means the raw size is the section's extent (older linkers).
        const uint64 extent = s.virtualSize != 0 ? s.virtualSize : s.rawSize;
        const uint64 stored = juce::jmin (extent, (uint64) s.rawSize);

        if (rva >= s.virtualAddress && (uint64) (rva - s.virtualAddress) < stored)
        {
            const uint64 delta = rva - s.virtualAddress;
            return FileRange { (uint64) s.rawPointer + delta, stored - delta };
        }
    }

    return std::nullopt;
}

//==============================================================================
struct ResourceEntry
{
    uint32 nameOrId = 0, dataOrSubdirectory = 0;

    bool isSubdirectory() const noexcept { return (dataOrSubdirectory & subdirectoryFlag) != 0; }
    uint32 getOffset() const noexcept { return dataOrSubdirectory & ~subdirectoryFlag; }
};

/** Reads the entries of the resource directory at dirOffset within the resource section. */
std::vector<ResourceEntry> readDirectory (ImageReader& reader, const FileRange& resources, uint64 dirOffset)
{
    uint8 header[resourceDirectorySize];

    if (dirOffset + resourceDirectorySize > resources.size
        || ! reader.read (resources.offset + dirOffset, header, resourceDirectorySize))
        return {};

    const auto count = juce::jmin ((uint32) readU16 (header + 12) + readU16 (header + 14), maxDirectoryEntries);
    const auto entriesSize = count * resourceEntrySize;

    uint8 raw[maxDirectoryEntries * resourceEntrySize];

    if (dirOffset + resourceDirectorySize + entriesSize > resources.size
        || ! reader.read (resources.offset + dirOffset + resourceDirectorySize, raw, entriesSize))
        return {};

    std::vector<ResourceEntry> entries;

    for (uint32 i = 0; i < count; ++i)
        entries.push_back ({ readU32 (raw + i * resourceEntrySize), readU32 (raw + i * resourceEntrySize + 4) });

    return entries;
}

/** Finds the data entry of the version resource: type RT_VERSION, then the first name,
    then the first language. The tree is walked exactly three levels deep, so a loop in it
    cannot make the walk run away.
*/
std::optional<ResourceEntry> findVersionDataEntry (ImageReader& reader, const FileRange& resources)
{
    const auto types = readDirectory (reader, resources, 0);

    const auto versionType = std::find_if (types.begin(), types.end(), [] (const ResourceEntry& e)
                                           { return e.nameOrId == rtVersion; });

    if (versionType == types.end() || ! versionType->isSubdirectory())
        return std::nullopt;

    const auto names = readDirectory (reader, resources, versionType->getOffset());

    if (names.empty() || ! names.front().isSubdirectory())
        return std::nullopt;

    const auto languages = readDirectory (reader, resources, names.front().getOffset());

    if (languages.empty() || languages.front().isSubdirectory())
        return std::nullopt;

    return languages.front();
}

/** Reads the section table, refusing sections whose stored bytes run past the end of the
    file: such an image is truncated or damaged, and Windows will not load it either.
*/
std::optional<std::vector<Section>> readSections (ImageReader& reader, uint64 tableOffset, uint32 numSections)
{
    if (numSections == 0 || numSections > maxSections)
        return std::nullopt;

    uint8 table[maxSections * sectionHeaderSize];

    if (! reader.read (tableOffset, table, numSections * sectionHeaderSize))
        return std::nullopt;

    std::vector<Section> sections;

    for (uint32 i = 0; i < numSections; ++i)
    {
        const auto* header = table + i * sectionHeaderSize;
        Section s { readU32 (header + 12), readU32 (header + 8), readU32 (header + 16), readU32 (header + 20) };

        if (s.rawSize != 0 && reader.hasLength() && (uint64) s.rawPointer + s.rawSize > reader.getLength())
            return std::nullopt;

        sections.push_back (s);
    }

    return sections;
}

juce::String versionFromBlock (const uint8* block, uint32 resourceSize)
{
    const auto length = readU16 (block);
    const auto valueLength = readU16 (block + 2);

    if (length < versionBlockMinSize || length > resourceSize || valueLength < fixedInfoSize)
        return {};

    static constexpr char key[] = "VS_VERSION_INFO";

    for (uint32 i = 0; i < versionKeyLength; ++i)
        if (readU16 (block + versionKeyOffset + 2 * i) != (uint16) key[i])
            return {};

    const auto* fixed = block + fixedInfoOffset;

    if (readU32 (fixed) != fixedInfoSignature)
        return {};

    const auto ms = readU32 (fixed + 8);
    const auto ls = readU32 (fixed + 12);

    return juce::String (ms >> 16) + "." + juce::String (ms & 0xffff) + "."
           + juce::String (ls >> 16) + "." + juce::String (ls & 0xffff);
}
} // namespace

//==============================================================================
juce::String readPeFileVersion (juce::InputStream& input)
{
    ImageReader reader (input);

    uint8 dos[dosHeaderSize];

    if (! reader.read (0, dos, dosHeaderSize) || dos[0] != 'M' || dos[1] != 'Z')
        return {};

    const uint64 peOffset = readU32 (dos + lfanewOffset);
    uint8 pe[4 + coffHeaderSize];

    if (! reader.read (peOffset, pe, sizeof (pe)) || std::memcmp (pe, "PE\0\0", 4) != 0)
        return {};

    const uint32 numSections = readU16 (pe + 4 + 2);
    const uint32 optionalHeaderSize = readU16 (pe + 4 + 16);
    const uint64 optionalHeaderOffset = peOffset + sizeof (pe);

    uint8 magic[2];

    if (! reader.read (optionalHeaderOffset, magic, sizeof (magic)))
        return {};

    // The count of data directories sits just before them; PE32+ has wider fields above.
    uint32 dataDirectoriesOffset = 0;

    switch (readU16 (magic))
    {
        case pe32Magic:
            dataDirectoriesOffset = 96;
            break;
        case pe32PlusMagic:
            dataDirectoriesOffset = 112;
            break;
        default:
            return {};
    }

    const auto resourceEntryOffset = dataDirectoriesOffset + resourceDataDirectoryIndex * dataDirectoryEntrySize;

    if (optionalHeaderSize < resourceEntryOffset + dataDirectoryEntrySize)
        return {};

    uint8 directories[4 + (resourceDataDirectoryIndex + 1) * dataDirectoryEntrySize];

    if (! reader.read (optionalHeaderOffset + dataDirectoriesOffset - 4, directories, sizeof (directories)))
        return {};

    const auto numDirectories = readU32 (directories);
    const auto resourceRva = readU32 (directories + 4 + resourceDataDirectoryIndex * dataDirectoryEntrySize);
    const auto resourceSize = readU32 (directories + 8 + resourceDataDirectoryIndex * dataDirectoryEntrySize);

    if (numDirectories <= resourceDataDirectoryIndex || resourceRva == 0 || resourceSize == 0)
        return {};

    const auto sections = readSections (reader, optionalHeaderOffset + optionalHeaderSize, numSections);

    if (! sections.has_value())
        return {};

    const auto resources = mapRva (*sections, resourceRva);

    if (! resources.has_value())
        return {};

    const auto dataEntry = findVersionDataEntry (reader, *resources);

    if (! dataEntry.has_value() || dataEntry->getOffset() + (uint64) resourceDataEntrySize > resources->size)
        return {};

    uint8 data[resourceDataEntrySize];

    if (! reader.read (resources->offset + dataEntry->getOffset(), data, resourceDataEntrySize))
        return {};

    // The data entry holds an RVA, not an offset within the resource section.
    const auto versionRva = readU32 (data);
    const auto versionSize = readU32 (data + 4);
    const auto version = mapRva (*sections, versionRva);

    if (! version.has_value() || versionSize < versionBlockMinSize || versionSize > version->size)
        return {};

    uint8 block[versionBlockMinSize];

    if (! reader.read (version->offset, block, versionBlockMinSize))
        return {};

    return versionFromBlock (block, versionSize);
}

juce::String readPeFileVersion (const juce::File& file)
{
    // No separate existence test: a missing file fails to open, and a folder
    // opens but cannot be read, so both give an empty version all the same.
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    // The headers sit together at the start and the version resource at the start
    // of its section, so a small buffer turns a dozen tiny reads into two or three.
    juce::BufferedInputStream buffered (stream, 1024);
    return readPeFileVersion (buffered);
}
