#include "platform/Durability.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

static bool syncPath (const juce::File& path, int extraFlags, bool folder)
{
    if (path.getFullPathName().isEmpty())
        return false;

    int descriptor;

    // Read-only is enough for fsync; O_NONBLOCK: should the path have become a
    // pipe, the open must not wait for a writer.
    do
        descriptor = open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
        return false;

    int result;

    do
        result = fsync (descriptor);
    while (result != 0 && errno == EINTR);

    // Some file systems cannot sync a folder (EINVAL, ENOTSUP): their renames need nothing more.
    const bool synced = result == 0 || (folder && (errno == EINVAL || errno == ENOTSUP));
    close (descriptor);
    return synced;
}

bool syncFile (const juce::File& file) { return syncPath (file, 0, false); }

bool syncFolder (const juce::File& folder) { return syncPath (folder, O_DIRECTORY, true); }

bool moveFileOver (const juce::File& source, const juce::File& target)
{
    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}
