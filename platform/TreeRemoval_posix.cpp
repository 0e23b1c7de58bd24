#include "platform/TreeRemoval.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// How often a folder is emptied again when something appeared in it meanwhile.
constexpr int maxPasses = 3;

bool sameEntry (const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool isOwnFolderMissingRights (const struct stat& info)
{
    return S_ISDIR (info.st_mode) && info.st_uid == geteuid() && (info.st_mode & S_IRWXU) != S_IRWXU;
}

/** Gives an open folder of this account's its owner's rights, so that its
    entries can be removed; false when it had them already or is another's.
*/
bool grantOwnRights (int fd)
{
    struct stat info;
    return fstat (fd, &info) == 0 && isOwnFolderMissingRights (info) && fchmod (fd, (info.st_mode & 07777) | S_IRWXU) == 0;
}

/** Opens the folder at the name for listing, never through a link. A folder of
    this account's it may not list gets its owner's rights first, changed at the
    name without following a link there, and is then opened only if it is
    still the very folder that was changed. -1 with errno set otherwise.
*/
int openFolder (int parent, const char* name)
{
    int fd = openat (parent, name, folderFlags);

    if (fd >= 0 || errno != EACCES)
        return fd;

    struct stat before;

    if (fstatat (parent, name, &before, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;

    if (! isOwnFolderMissingRights (before))
    {
        errno = EACCES;
        return -1;
    }

    if (fchmodat (parent, name, (before.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;

    fd = openat (parent, name, folderFlags);
    struct stat opened;

    if (fd >= 0 && (fstat (fd, &opened) != 0 || ! sameEntry (before, opened)))
    {
        close (fd);
        errno = EACCES;
        return -1;
    }

    return fd;
}

bool removeEntry (int parent, const char* name, unsigned char type);

/** Calls back with the name and listed type of each entry of the open folder
    but "." and ".."; false when the listing failed.
*/
template <typename Visit>
bool forEachEntry (int fd, Visit&& visit)
{
    const auto skip = [] (const char* name)
    { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); };

#if defined(__linux__)
    // Read straight from the descriptor: fdopendir would stat the folder and
    // set its flags again, three calls a folder, a third of a small file's removal.
    constexpr size_t size = 32768;
    std::unique_ptr<char[]> buffer (new char[size]);

    for (;;)
    {
        const auto n = getdents64 (fd, buffer.get(), size);

        if (n <= 0)
            return n == 0;

        for (ssize_t at = 0; at < n;)
        {
            const auto* const entry = reinterpret_cast<const dirent64*> (buffer.get() + at);
            at += entry->d_reclen;

            if (! skip (entry->d_name))
                visit (entry->d_name, entry->d_type);
        }
    }
#else
    const int copy = dup (fd); // the listing's own, which closedir closes
    DIR* const dir = copy >= 0 ? fdopendir (copy) : nullptr;

    if (dir == nullptr)
    {
        if (copy >= 0)
            close (copy);

        return false;
    }

    for (;;)
    {
        errno = 0;
        const dirent* const entry = readdir (dir);

        if (entry == nullptr)
        {
            const bool ok = errno == 0;
            closedir (dir);
            return ok;
        }

        if (! skip (entry->d_name))
            visit (entry->d_name, entry->d_type);
    }
#endif
}

/** Removes every entry of the open folder, which it closes. */
bool emptyFolder (int fd)
{
    bool ok = true, rightsGranted = false;

    const bool listed = forEachEntry (fd,
                                      [&] (const char* name, unsigned char type)
                                      {
        if (removeEntry (fd, name, type))
            return;

        // A read-only folder of the user's refuses the removal of its entries;
        // it is given its owner's rights once, and the entry tried again.
        if (errno == EACCES && ! rightsGranted)
        {
            rightsGranted = true;

            if (grantOwnRights (fd) && removeEntry (fd, name, type))
                return;
        }

        ok = false;
    });

    close (fd);
    return listed && ok;
}

/** Removes an emptied folder; emptied again when an entry appeared in it meanwhile. */
bool removeFolder (int parent, const char* name, int fd)
{
    for (int pass = 1;; ++pass)
    {
        const bool emptied = emptyFolder (fd);

        if (unlinkat (parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
            return true;

        if (! emptied || (errno != ENOTEMPTY && errno != EEXIST) || pass == maxPasses)
            return false;

        if ((fd = openFolder (parent, name)) < 0)
            return errno == ENOENT;
    }
}

// The listing's type spares a stat per entry where the file system gives it; a
// stale type is corrected by what the removal or the open reports.
bool removeEntry (int parent, const char* name, unsigned char type)
{
    if (type != DT_DIR && type != DT_UNKNOWN)
    {
        if (unlinkat (parent, name, 0) == 0 || errno == ENOENT)
            return true;

        // A folder unlinked as a file: EISDIR on Linux, EPERM elsewhere.
        if (errno != EISDIR && errno != EPERM)
            return false;
    }

    const int fd = openFolder (parent, name);

    if (fd >= 0)
        return removeFolder (parent, name, fd);

    // A file or a link after all (O_NOFOLLOW refuses a link with ELOOP, or EMLINK on some systems).
    if (errno == ENOTDIR || errno == ELOOP || errno == EMLINK)
        return unlinkat (parent, name, 0) == 0 || errno == ENOENT;

    return errno == ENOENT;
}
} // namespace

bool removeTree (juce::pointer_sized_int folderHandle, const juce::File&, const juce::String& entryName, bool ownRootOnly)
{
    const int folder = (int) folderHandle;
    const char* const name = entryName.toRawUTF8();
    struct stat root;

    if (fstatat (folder, name, &root, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;

    if (ownRootOnly && root.st_uid != geteuid())
        return false;

    if (! S_ISDIR (root.st_mode))
        return unlinkat (folder, name, 0) == 0 || errno == ENOENT;

    const int fd = openFolder (folder, name);

    if (fd < 0)
        return errno == ENOENT;

    // The root looked at must be the root emptied: another account's folder
    // swapped in at the name since is not this removal's to take.
    struct stat opened;

    if (fstat (fd, &opened) != 0 || ! sameEntry (root, opened))
    {
        close (fd);
        return false;
    }

    return removeFolder (folder, name, fd);
}
