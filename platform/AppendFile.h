#pragma once

#include <juce_core/juce_core.h>

/** A file opened for appending only, which other processes may append to at
    the same time: every write lands at the file's end as the system finds it
    at that moment (POSIX O_APPEND; Windows FILE_APPEND_DATA, shared for
    reading, writing and deleting, each write under a lock that all writers
    take), so records written whole by several runs interleave and never
    overwrite one another.
*/
class AppendFile
{
public:
    AppendFile() = default;
    ~AppendFile();

    AppendFile (const AppendFile&) = delete;
    AppendFile& operator= (const AppendFile&) = delete;

    /** Opens the file, creating it when missing (its folder must exist). False
        for a folder or anything that cannot be opened for writing.
    */
    bool open (const juce::File& file);

    /** Appends the bytes with one write call. False when they were not all written. */
    bool append (const void* data, size_t numBytes);

    bool isOpen() const noexcept;

private:
    juce::pointer_sized_int handle = -1;
};
