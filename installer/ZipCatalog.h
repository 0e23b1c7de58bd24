#pragma once

#include <juce_core/juce_core.h>

/** The entries of a zip archive in memory, read from its central directory:
    what JUCE's ZipFile does not give (the CRC-32 and the sizes to check the
    extracted bytes against).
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
    };

    /** Reads the catalog; isValid() tells whether the archive's directory made sense. */
    ZipCatalog (const void* archiveData, size_t archiveSize);

    bool isValid() const noexcept { return valid; }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** Splits an entry name at backslashes and slashes into folder levels.
        Empty for a name that could leave the target folder or is not a
        relative path ("..", ".", empty levels, a drive or an absolute path).
    */
    static juce::StringArray splitEntryPath (const juce::String& name);

private:
    std::vector<Entry> entries;
    bool valid = false;
};
