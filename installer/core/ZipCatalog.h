#pragma once

#include <atomic>
#include <juce_core/juce_core.h>

/** A zip archive in memory, read through its central directory: the entries
    with what JUCE's ZipFile does not give (the CRC-32 and the sizes), and
    their extraction checked against them.

    The catalog only looks at the archive's bytes; they must outlive it.
*/
class ZipCatalog
{
public:
    struct Entry
    {
        juce::String name; ///< as stored, with the archive's own separators
        juce::uint32 crc32 = 0;
        juce::int64 compressedSize = 0;
        juce::int64 uncompressedSize = 0;
        juce::int64 localHeaderOffset = 0; ///< where the entry's local header starts in the archive
        int method = 0; ///< 0 stored, 8 deflated
        bool isDirectory = false; ///< the name ends in a backslash or a slash
        juce::Time modificationTime; ///< the entry's DOS date and time, read as local time
    };

    /** Reads the catalog; isValid() tells whether the archive's directory made
        sense. An archive mapped from a file has the pages it has extracted
        given back as it goes, so memory stays small whatever its size.
    */
    ZipCatalog (const void* archiveData, size_t archiveSize, bool mappedFromFile = false);
    ~ZipCatalog();

    bool isValid() const noexcept { return valid; }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** What extracting an entry came to. */
    enum class Extraction
    {
        written, ///< the file holds exactly the entry's bytes
        damaged, ///< stored in another way than stored or deflated, outside the archive, or not matching its size or CRC-32
        writeFailed ///< the stream refused a write
    };

    /** Writes the entry's bytes to the stream (a new file, created by the caller)
        and checks them against the entry's sizes and CRC-32. Each chunk
        written is added to bytesWritten, where given, as it goes.
    */
    Extraction extractEntry (const Entry& entry, juce::OutputStream& out, std::atomic<juce::int64>* bytesWritten = nullptr) const;

    /** Splits an entry name at backslashes and slashes into folder levels.
        Empty for a name that could leave the target folder or is not a
        relative path ("..", ".", empty levels, a drive or an absolute path).
    */
    static juce::StringArray splitEntryPath (const juce::String& name);

    /** True when two entries would land on one path: the same name twice, or a
        file where another entry needs a folder (names compared as the file
        system compares them, "\\" and "/" alike). Such an archive cannot be
        extracted exactly, whatever order its entries come in.
    */
    bool hasCollidingNames() const;

private:
    /** Where the entry's bytes begin, past its local header; false when outside the archive. */
    bool findEntryData (const Entry& entry, size_t& start) const;

    /** Gives back the pages read since the last release that lie well behind the read position, once there are enough of them. */
    void releaseReadBytes (size_t upTo) const;

    const juce::uint8* data = nullptr;
    size_t size = 0;
    bool releasePages = false;
    mutable size_t releasedUpTo = 0;
    std::vector<Entry> entries;
    bool valid = false;

    JUCE_DECLARE_NON_COPYABLE (ZipCatalog)
};
