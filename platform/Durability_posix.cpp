#include "platform/Durability.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
bool syncPath (const juce::File& path, int extraFlags, bool folder)
{
    // Read-only is enough for fsync; O_NONBLOCK keeps a named pipe from blocking the open.
    const int fd = open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags);

    if (fd < 0)
        return false;

    int result;

    do
        result = fsync (fd);
    while (result != 0 && errno == EINTR);

    // Some file systems cannot sync a folder (EINVAL): their renames need nothing more.
    const bool ok = result == 0 || (folder && (errno == EINVAL || errno == ENOTSUP));
    close (fd);
    return ok;
}
} // namespace

bool syncFile (const juce::File& file) { return syncPath (file, 0, false); }

bool syncFolder (const juce::File& folder) { return syncPath (folder, O_DIRECTORY, true); }
