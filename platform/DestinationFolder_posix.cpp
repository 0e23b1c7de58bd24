#include "platform/DestinationFolder.h"

#include "platform/TreeRemoval.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace
{
DestinationFolder::Status statusOf (int error)
{
    if (error == EEXIST)
        return DestinationFolder::Status::exists;

    if (error == ENAMETOOLONG)
        return DestinationFolder::Status::tooLong;

    return DestinationFolder::Status::failed;
}

int openRetrying (int folder, const char* name, int flags, mode_t mode = 0)
{
    int fd;

    do
        fd = openat (folder, name, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);

    return fd;
}

bool fsyncRetrying (int fd, bool folder)
{
    int result;

    do
        result = fsync (fd);
    while (result != 0 && errno == EINTR);

    // Some file systems cannot sync a folder (EINVAL, ENOTSUP): their renames need nothing more.
    return result == 0 || (folder && (errno == EINVAL || errno == ENOTSUP));
}
} // namespace

//==============================================================================
NewFile::~NewFile() { close(); }

bool NewFile::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0 && ! failed)
    {
        const auto n = ::write ((int) handle, bytes, numBytes);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            failed = true;
            break;
        }

        bytes += n;
        numBytes -= (size_t) n;
        position += n;
    }

    return ! failed;
}

bool NewFile::setModificationTime (juce::Time time)
{
    const auto ms = time.toMilliseconds();
    const timespec times[2] = { { 0, UTIME_OMIT }, { (time_t) (ms / 1000), (long) (ms % 1000) * 1000000L } };
    failed = failed || futimens ((int) handle, times) != 0;
    return ! failed;
}

bool NewFile::close()
{
    if (handle >= 0)
    {
        failed = ::close ((int) handle) != 0 || failed;
        handle = -1;
    }

    return ! failed;
}

//==============================================================================
struct DestinationFolder::Handles
{
    int folder = -1;
    int staging = -1; // the staging root, a folder or the file itself
    bool stagingIsFolder = false;
    mode_t stagingMode = 0; // what the root gets back when it is released
    dev_t stagingDevice = 0;
    ino_t stagingInode = 0;

    struct StagedFolder
    {
        int fd = -1; // held from its creation to its sync, or opened again when needed
        bool changed = false; // an entry was made in it since it was last synced
    };

    std::unordered_map<juce::String, StagedFolder> stagedFolders; // "" is the root; a lookup that does not grow with the tree
    std::vector<juce::String> openFolders, changedFolders;
    std::vector<int> unsyncedFiles; // written, their write-back started, not synced yet
    bool syncFailed = false;

    // Files and folders held open at once: a few hundred, well below the limit
    // of descriptors, of which the rest of the process needs some too.
    const size_t maxHeld = []
    {
        rlimit limit {};

        if (getrlimit (RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            return (size_t) 512;

        return (size_t) juce::jlimit<rlim_t> (8, 512, limit.rlim_cur > 64 ? (limit.rlim_cur - 64) / 2 : 0);
    }();

    ~Handles()
    {
        closeHeld();

        for (const int fd : unsyncedFiles)
            ::close (fd);

        for (const int fd : { folder, staging })
            if (fd >= 0)
                ::close (fd);
    }

    bool holdsTooMany() const { return unsyncedFiles.size() + openFolders.size() >= maxHeld; }

    int folderHandle (const juce::String& path)
    {
        const auto found = stagedFolders.find (path);

        if (found == stagedFolders.end())
            return -1;

        if (found->second.fd < 0)
        {
            found->second.fd = openRetrying (staging, path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);

            if (found->second.fd >= 0)
                openFolders.push_back (path);
        }

        return found->second.fd;
    }

    void markChanged (const juce::String& path)
    {
        if (auto& staged = stagedFolders[path]; ! staged.changed)
        {
            staged.changed = true;
            changedFolders.push_back (path);
        }
    }

    void closeHeld()
    {
        for (const auto& path : openFolders)
            if (auto& staged = stagedFolders[path]; staged.fd >= 0)
            {
                ::close (staged.fd);
                staged.fd = -1;
            }

        openFolders.clear();
    }

    // The group's files first, then the folders that gained entries meanwhile:
    // a folder changed again later is synced again with a later group.
    bool syncHeld()
    {
        bool ok = true;

        for (const int fd : unsyncedFiles)
        {
            ok = fsyncRetrying (fd, false) && ok;
            ok = ::close (fd) == 0 && ok;
        }

        unsyncedFiles.clear();

        for (const auto& path : changedFolders)
        {
            const int fd = folderHandle (path);
            ok = fd >= 0 && fsyncRetrying (fd, true) && ok;
            stagedFolders[path].changed = false;
        }

        changedFolders.clear();
        closeHeld();
        syncFailed = syncFailed || ! ok;
        return ok;
    }

    // The root must be what this process just made: its own, of the kind it made.
    bool adoptStaging (int fd, bool isFolder)
    {
        struct stat info;

        if (fstat (fd, &info) != 0 || info.st_uid != geteuid() || S_ISDIR (info.st_mode) != isFolder
            || (! isFolder && ! S_ISREG (info.st_mode)))
        {
            ::close (fd);
            return false;
        }

        staging = fd;
        stagingIsFolder = isFolder;
        stagingMode = info.st_mode & 07777;
        stagingDevice = info.st_dev;
        stagingInode = info.st_ino;

        // Private while it is filled: nobody else may look in, let alone add anything.
        return fchmod (fd, S_IRWXU & stagingMode) == 0;
    }
};

DestinationFolder::DestinationFolder (const juce::File& folder)
    : handles (std::make_unique<Handles>())
{
    if (folder.getFullPathName().isNotEmpty())
        handles->folder = openRetrying (AT_FDCWD, folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
}

DestinationFolder::~DestinationFolder() = default;

bool DestinationFolder::isOpen() const noexcept { return handles->folder >= 0; }

DestinationFolder::Status DestinationFolder::makeOneFolder (const juce::File& folder)
{
    return mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0 ? Status::ok : statusOf (errno);
}

bool DestinationFolder::isPathTooLong (const juce::String& fullPath)
{
    return fullPath.getNumBytesAsUTF8() >= PATH_MAX;
}

bool DestinationFolder::hasEntry (const juce::String& name) const
{
    struct stat info;
    return fstatat (handles->folder, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool DestinationFolder::isOwnEntry (const juce::String& name) const
{
    struct stat info;
    return fstatat (handles->folder, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_uid == geteuid();
}

bool DestinationFolder::removeEntry (const juce::String& name, bool ownOnly) const
{
    return ! hasEntry (name) || (removeTree (handles->folder, {}, name, ownOnly) && ! hasEntry (name));
}

DestinationFolder::Status DestinationFolder::renameEntry (const juce::String& from, const juce::String& to) const
{
    if (renameat (handles->folder, from.toRawUTF8(), handles->folder, to.toRawUTF8()) == 0)
        return Status::ok;

    return statusOf (errno);
}

bool DestinationFolder::sync() const { return handles->folder >= 0 && fsyncRetrying (handles->folder, true); }

DestinationFolder::Status DestinationFolder::createStagingFolder (const juce::String& name)
{
    if (handles->staging >= 0 || mkdirat (handles->folder, name.toRawUTF8(), 0777) != 0)
        return statusOf (errno);

    // O_NOFOLLOW: should another program have swapped in a link since, it is not entered.
    const int fd = openRetrying (handles->folder, name.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);

    if (fd < 0 || ! handles->adoptStaging (fd, true))
        return Status::exists;

    handles->stagedFolders[{}].fd = fd; // the root's own handle, closed only with this object
    return Status::ok;
}

DestinationFolder::Status DestinationFolder::createStagingFile (const juce::String& name, std::unique_ptr<NewFile>& file)
{
    if (handles->staging >= 0)
        return Status::failed;

    const int fd = openRetrying (handles->folder, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);

    if (fd < 0)
        return statusOf (errno);

    const int kept = fcntl (fd, F_DUPFD_CLOEXEC, 0);
    file.reset (new NewFile (fd));

    return kept >= 0 && handles->adoptStaging (kept, false) ? Status::ok : Status::failed;
}

DestinationFolder::Status DestinationFolder::createFolder (const juce::String& relativePath)
{
    if (handles->staging < 0 || ! handles->stagingIsFolder)
        return Status::failed;

    juce::StringArray levels;
    levels.addTokens (relativePath, "/", {});
    juce::String path;

    for (const auto& level : levels)
    {
        const auto parent = path;
        path += (path.isEmpty() ? "" : "/") + level;

        if (handles->stagedFolders.count (path) != 0)
            continue;

        const int parentFd = handles->folderHandle (parent);

        // Inside the private root only this process makes names, so each one is new.
        if (parentFd < 0 || mkdirat (parentFd, level.toRawUTF8(), 0777) != 0)
            return parentFd < 0 ? Status::failed : statusOf (errno);

        // Held from here to its sync: its files are made through it, and it is
        // not looked up again to be synced.
        auto& made = handles->stagedFolders[path];
        made.fd = openRetrying (parentFd, level.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);

        if (made.fd >= 0)
            handles->openFolders.push_back (path);

        handles->markChanged (parent);
        handles->markChanged (path);
    }

    return handles->holdsTooMany() && ! handles->syncHeld() ? Status::failed : Status::ok;
}

DestinationFolder::Status DestinationFolder::createFile (const juce::String& relativePath, std::unique_ptr<NewFile>& file)
{
    if (handles->staging < 0 || ! handles->stagingIsFolder)
        return Status::failed;

    const auto parent = relativePath.containsChar ('/') ? relativePath.upToLastOccurrenceOf ("/", false, false) : juce::String();
    const auto name = relativePath.fromLastOccurrenceOf ("/", false, false);
    const int parentFd = handles->folderHandle (parent);

    if (parentFd < 0)
        return Status::failed;

    const int fd = openRetrying (parentFd, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);

    if (fd < 0)
        return statusOf (errno);

    handles->markChanged (parent);
    file.reset (new NewFile (fd));
    return Status::ok;
}

// Where the system can start write-back without waiting (sync_file_range), every
// file of a group is on its way before the first fsync waits, so the waits
// overlap instead of adding up.
bool DestinationFolder::finishFile (std::unique_ptr<NewFile> file)
{
    if (file == nullptr || file->failed || file->handle < 0 || handles->staging < 0)
        return false;

    const int fd = (int) file->handle;
    file->handle = -1; // the group holds it from here

#ifdef SYNC_FILE_RANGE_WRITE
    sync_file_range (fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    handles->unsyncedFiles.push_back (fd);

    return ! handles->holdsTooMany() || handles->syncHeld();
}

bool DestinationFolder::syncStaged()
{
    if (handles->staging < 0)
        return false;

    return handles->syncHeld() && ! handles->syncFailed;
}

// The handle stays open until this object goes: while it is open, the root's
// identity cannot pass to a new entry, so holdsStagedRoot cannot be fooled by
// another program that deleted the root and made something else.
bool DestinationFolder::releaseStaging()
{
    return handles->staging >= 0 && fchmod (handles->staging, handles->stagingMode) == 0;
}

bool DestinationFolder::holdsStagedRoot (const juce::String& name) const
{
    struct stat info;
    return fstatat (handles->folder, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == handles->stagingDevice
           && info.st_ino == handles->stagingInode;
}
