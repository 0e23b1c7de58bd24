#include "installer/core/ZipCatalog.h"

#include "platform/PageRelease.h"

#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <zlib.h>

namespace
{
constexpr size_t endRecordSize = 22;
constexpr size_t centralHeaderSize = 46;
constexpr size_t localHeaderSize = 30;
constexpr size_t releaseStep = 1 << 20; // one system call per megabyte extracted, not per file
// A page fault may map the whole page-cache block around the byte read (up to
// 2 MiB on Linux), the pages before the read position too, after they were
// given back: only bytes this far behind it are given back, so nothing
// mapped again stays behind for good.
constexpr size_t releaseLag = 4 << 20;

juce::uint32 readLE32 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianInt (p); }
juce::uint32 readLE16 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianShort (p); }

/** DOS dates and times read as local time, as JUCE's own zip reader reads
    them, without a look at the time zone per entry: the C library's mktime
    checks the zone file on every call, one system call per file. An offset
    found once is tried first, and taken only when the result reads back as
    the same local fields; otherwise (another offset, a time inside a clock
    change's gap, fields out of range) mktime decides, as before.
*/
class LocalDosTimes
{
public:
    juce::Time read (juce::uint32 time, juce::uint32 date)
    {
        const int year = (int) (1980 + (date >> 9)), month = (int) (((date >> 5) & 15) - 1), day = (int) (date & 31);
        const int hours = (int) (time >> 11), minutes = (int) ((time >> 5) & 63), seconds = (int) ((time & 31) << 1);
        const auto asUtc = juce::Time (year, month, day, hours, minutes, seconds, 0, false).toMilliseconds();

        const auto readsBack = [&] (juce::int64 millis)
        {
            const juce::Time t (millis);
            return t.getHours() == hours && t.getMinutes() == minutes && t.getSeconds() == seconds && t.getDayOfMonth() == day
                   && t.getMonth() == month && t.getYear() == year;
        };

        for (const auto offset : offsets)
            if (offset != unknown && readsBack (asUtc - offset))
                return juce::Time (asUtc - offset);

        const juce::Time local (year, month, day, hours, minutes, seconds);

        // Most archives see one offset, or two (summer and winter time).
        if (readsBack (local.toMilliseconds()))
        {
            offsets[1] = offsets[0];
            offsets[0] = asUtc - local.toMilliseconds();
        }

        return local;
    }

private:
    static constexpr juce::int64 unknown = std::numeric_limits<juce::int64>::min();
    juce::int64 offsets[2] { unknown, unknown };
};
} // namespace

ZipCatalog::ZipCatalog (const void* archiveData, size_t archiveSize, bool mappedFromFile)
    : data (static_cast<const juce::uint8*> (archiveData)),
      size (archiveSize),
      releasePages (mappedFromFile)
{
    if (data == nullptr || size < endRecordSize)
        return;

    // The end record sits within the last 64 KB + 22 bytes (its comment is at most 64 KB).
    const size_t lowest = size > 65535 + endRecordSize ? size - 65535 - endRecordSize : 0;
    size_t endPos = size - endRecordSize;
    bool found = false;

    for (;;)
    {
        if (readLE32 (data + endPos) == 0x06054b50)
        {
            found = true;
            break;
        }

        if (endPos == lowest)
            break;

        --endPos;
    }

    if (! found)
        return;

    const auto numEntries = readLE16 (data + endPos + 10);
    const auto directorySize = (size_t) readLE32 (data + endPos + 12);
    const auto directoryOffset = (size_t) readLE32 (data + endPos + 16);

    if (directoryOffset > endPos || directorySize > endPos - directoryOffset)
        return;

    size_t pos = directoryOffset;
    LocalDosTimes times;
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
        entry.modificationTime = times.read (readLE16 (header + 12), readLE16 (header + 14));
        entries.push_back (std::move (entry));

        pos += recordSize;
    }

    valid = true;
}

// The local header repeats the name and may carry an extra field of its own.
bool ZipCatalog::findEntryData (const Entry& entry, size_t& start) const
{
    const auto offset = (size_t) entry.localHeaderOffset;

    if (offset > size || size - offset < localHeaderSize || readLE32 (data + offset) != 0x04034b50)
        return false;

    start = offset + localHeaderSize + readLE16 (data + offset + 26) + readLE16 (data + offset + 28);

    return start <= size && (juce::uint64) entry.compressedSize <= (juce::uint64) (size - start);
}

// Entries are extracted in archive order, so everything before the current
// read position has been used; a page shared with the next entry is simply
// read from the file again.
void ZipCatalog::releaseReadBytes (size_t upTo) const
{
    if (! releasePages || upTo < releasedUpTo + releaseLag + releaseStep)
        return;

    const auto end = upTo - releaseLag;
    releaseFilePages (data + releasedUpTo, end - releasedUpTo);
    releasedUpTo = end;
}

// What is left when the catalog goes (the last entries' bytes and the
// directory) goes too: the next archive of a pass does not add to it.
ZipCatalog::~ZipCatalog()
{
    if (releasePages && releasedUpTo < size)
        releaseFilePages (data + releasedUpTo, size - releasedUpTo);
}

// Inflates the entry straight from the archive in memory into the target,
// chunk by chunk, and checks the bytes against the sizes and CRC-32 of the
// archive's directory, which JUCE's zip reader never checks.
ZipCatalog::Extraction ZipCatalog::extractEntry (const Entry& entry, juce::OutputStream& out, std::atomic<juce::int64>* bytesWritten) const
{
    size_t start = 0;

    if ((entry.method != 0 && entry.method != 8) || ! findEntryData (entry, start))
        return Extraction::damaged;

    const auto* input = data + start;
    const auto inputSize = (size_t) entry.compressedSize;
    const auto expectedSize = (juce::uint64) entry.uncompressedSize;
    juce::uint64 written = 0;
    uLong crc = crc32 (0L, nullptr, 0);

    const auto writeChunk = [&] (const Bytef* bytes, size_t numBytes)
    {
        written += numBytes;
        crc = crc32 (crc, bytes, (uInt) numBytes);

        if (bytesWritten != nullptr)
            *bytesWritten += (juce::int64) numBytes;

        return written <= expectedSize && out.write (bytes, numBytes);
    };

    bool ok = true;
    bool damaged = false;

    if (entry.method == 0)
    {
        for (size_t done = 0; ok && done < inputSize; done += releaseStep)
        {
            ok = writeChunk (input + done, juce::jmin (releaseStep, inputSize - done));
            releaseReadBytes (start + juce::jmin (done + releaseStep, inputSize));
        }
    }
    else
    {
        constexpr size_t chunkSize = 1 << 18;
        juce::HeapBlock<Bytef> buffer (chunkSize);
        z_stream stream {};

        if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
            return Extraction::writeFailed;

        stream.next_in = const_cast<Bytef*> (input);
        stream.avail_in = (uInt) inputSize;
        int status = Z_OK;

        while (ok && status == Z_OK)
        {
            stream.next_out = buffer;
            stream.avail_out = (uInt) chunkSize;
            status = inflate (&stream, Z_NO_FLUSH);
            damaged = status != Z_OK && status != Z_STREAM_END;
            ok = ! damaged && writeChunk (buffer, chunkSize - stream.avail_out);
            releaseReadBytes ((size_t) (stream.next_in - data));
        }

        inflateEnd (&stream);
        damaged = damaged || (ok && status != Z_STREAM_END);
    }

    if (! ok && ! damaged && written <= expectedSize)
        return Extraction::writeFailed;

    if (damaged || written != expectedSize || (juce::uint32) crc != entry.crc32)
        return Extraction::damaged;

    return Extraction::written;
}

juce::StringArray ZipCatalog::splitEntryPath (const juce::String& name)
{
    auto trimmed = name;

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

bool ZipCatalog::hasCollidingNames() const
{
    // Every path an entry names or needs as a folder, with whether it is a
    // file and whether an entry named it; kept as plain UTF-8 bytes in a hash
    // table, so that an archive of many files is checked in linear time.
    struct Seen
    {
        bool isFile = false;
        bool named = false;
    };

    std::unordered_map<std::string, Seen> seen;
    seen.reserve (entries.size() * 2);
    const bool caseSensitive = juce::File::areFileNamesCaseSensitive();
    std::string path;

    for (const auto& entry : entries)
    {
        const auto levels = splitEntryPath (entry.name);
        path.clear();

        for (int i = 0; i < levels.size(); ++i)
        {
            if (i > 0)
                path += '/';

            path += (caseSensitive ? levels[i] : levels[i].toLowerCase()).toStdString();
            const bool last = i == levels.size() - 1;
            const auto [found, isNew] = seen.try_emplace (path);
            auto& state = found->second;

            if (! last)
            {
                if (! isNew && state.isFile)
                    return true;
            }
            else
            {
                // A folder may be implied by earlier entries, but named only once.
                if (! isNew && (! entry.isDirectory || state.isFile || state.named))
                    return true;

                state.isFile = ! entry.isDirectory;
                state.named = true;
            }
        }
    }

    return false;
}
