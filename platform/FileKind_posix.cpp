#include "platform/FileKind.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// stat() follows links and looks only at the inode: it never blocks on a pipe.
bool isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return false;

    struct stat info;
    return stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

PathLook lookAtPath (const juce::File& file, juce::String& error)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return PathLook::missing;

    struct stat info;

    if (stat (path.toRawUTF8(), &info) == 0)
        return S_ISREG (info.st_mode) ? PathLook::regularFile : PathLook::other;

    // Only ENOENT says there is nothing there; ELOOP, EACCES, EIO and the rest say nothing about it.
    if (errno == ENOENT)
        return PathLook::missing;

    error = std::strerror (errno);
    return PathLook::failed;
}
