/*
 * Finds a zip archive's end record by searching backwards from its tail, follows it to the central
 * directory and turns each record there into an entry. Sizes and offsets from the archive are
 * checked against the bytes that remain before they are used. The catalog becomes valid after the
 * last record passes; an earlier failure leaves the entries read so far in place, so isValid()
 * must be asked first.
 */
#include "installer/ZipCatalog.h"

namespace
{
// Each byte is widened before its shift, since a promoted int could not hold a high byte moved up
// 24 bits. The bytes 50 4b 05 06 give 0x06054b50.
juce::uint32 readLE32 (const juce::uint8* p) noexcept
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
}

juce::uint32 readLE16 (const juce::uint8* p) noexcept
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8);
}

constexpr size_t endRecordSize = 22;
constexpr size_t centralHeaderSize = 46;
} // namespace

ZipCatalog::ZipCatalog (const void* archiveData, size_t archiveSize)
{
    const auto* data = static_cast<const juce::uint8*> (archiveData);

    if (data == nullptr || archiveSize < endRecordSize)
        return;

    // The end record sits within the last 64 KB + 22 bytes (its comment is at most 64 KB).
    const size_t lowest = archiveSize > 65535 + endRecordSize ? archiveSize - 65535 - endRecordSize : 0;
    size_t endPos = archiveSize - endRecordSize;
    bool found = false;

    for (;;)
    {
        if (readLE32 (data + endPos) == 0x06054b50)
        {
            found = true;
            break;
        }

        // Tested before the decrement because endPos is unsigned and lowest may be 0, where
        // another step would wrap round.
        if (endPos == lowest)
            break;

        --endPos;
    }

    if (! found)
        return;

    const auto numEntries = readLE16 (data + endPos + 10);
    const auto directorySize = (size_t) readLE32 (data + endPos + 12);
    const auto directoryOffset = (size_t) readLE32 (data + endPos + 16);

    // Subtracting instead of adding avoids an overflow: with endPos 1000 and offset 900, a size of
    // 100 passes and 101 fails.
    if (directoryOffset > endPos || directorySize > endPos - directoryOffset)
        return;

    size_t pos = directoryOffset;
    const size_t end = directoryOffset + directorySize;

    for (juce::uint32 i = 0; i < numEntries; ++i)
    {
        if (end - pos < centralHeaderSize || readLE32 (data + pos) != 0x02014b50)
            return;

        const auto* header = data + pos;
        const auto nameLength = (size_t) readLE16 (header + 28);
        const auto extraLength = (size_t) readLE16 (header + 30);
        const auto commentLength = (size_t) readLE16 (header + 32);
        const auto recordSize = centralHeaderSize + nameLength + extraLength + commentLength;

        if (recordSize > end - pos)
            return;

        Entry entry;
        entry.method = (int) readLE16 (header + 10);
        entry.crc32 = readLE32 (header + 16);
        entry.compressedSize = (juce::int64) readLE32 (header + 20);
        entry.uncompressedSize = (juce::int64) readLE32 (header + 24);
        entry.localHeaderOffset = (juce::int64) readLE32 (header + 42);
        entry.name = juce::String::fromUTF8 (reinterpret_cast<const char*> (header + centralHeaderSize), (int) nameLength);
        entry.isDirectory = entry.name.endsWithChar ('\\') || entry.name.endsWithChar ('/');
        entries.push_back (std::move (entry));

        pos += recordSize;
    }

    valid = true;
}

juce::StringArray ZipCatalog::splitEntryPath (const juce::String& name)
{
    auto trimmed = name;

    // Without this, a folder entry such as "a/b/" would end in an empty level and be refused
    // below.
    while (trimmed.endsWithChar ('\\') || trimmed.endsWithChar ('/'))
        trimmed = trimmed.dropLastCharacters (1);

    juce::StringArray levels;
    levels.addTokens (trimmed, "\\/", {});

    if (levels.isEmpty())
        return {};

    for (const auto& level : levels)
        if (level.isEmpty() || level == "." || level == ".." || level.containsChar (':'))
            return {};

    return levels;
}
