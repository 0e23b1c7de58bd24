#include "platform/WritableTree.h"

#include <cerrno>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A folder is opened for listing only after its own permissions are fixed: a
// folder of mode 0 could not be listed otherwise.
bool makeWritable (const std::string& path)
{
    struct stat info;

    if (lstat (path.c_str(), &info) != 0)
        return errno == ENOENT;

    if (S_ISLNK (info.st_mode) || info.st_uid != geteuid())
        return true;

    const bool folder = S_ISDIR (info.st_mode);
    const mode_t needed = folder ? (S_IRWXU) : S_IWUSR;
    bool ok = true;

    if ((info.st_mode & needed) != needed)
        ok = chmod (path.c_str(), (info.st_mode & 07777) | needed) == 0;

    if (! folder)
        return ok;

    DIR* dir = opendir (path.c_str());

    if (dir == nullptr)
        return false;

    while (const dirent* entry = readdir (dir))
    {
        const std::string name (entry->d_name);

        if (name != "." && name != "..")
            ok = makeWritable (path + "/" + name) && ok;
    }

    closedir (dir);
    return ok;
}
} // namespace

bool makeTreeWritable (const juce::File& root)
{
    return root.getFullPathName().isEmpty() || makeWritable (root.getFullPathName().toStdString());
}
