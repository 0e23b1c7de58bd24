#include "platform/Durability.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

static bool syncPath (const juce::File& path, int flags)
{
    if (path.getFullPathName().isEmpty())
        return false;

    int descriptor;

    do
        descriptor = open (path.getFullPathName().toRawUTF8(), flags | O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
        return false;

    const auto synced = fsync (descriptor) == 0 || errno == EINVAL;
    close (descriptor);
    return synced;
}

// O_NONBLOCK: should the path have become a pipe, the open must not wait for a writer.
bool syncFile (const juce::File& file) { return syncPath (file, O_NONBLOCK); }

// EINVAL from fsync: the file system cannot sync a folder, and nothing more can be done.
bool syncFolder (const juce::File& folder) { return syncPath (folder, O_DIRECTORY); }

bool moveFileOver (const juce::File& source, const juce::File& target)
{
    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}
