#include "platform/FileKind.h"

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
