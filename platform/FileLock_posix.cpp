#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// flock, not fcntl: its lock belongs to the open file, so it is not dropped when
// the process closes another descriptor of the same file. A read-only open is
// enough to lock, so the lock file of one user locks for all users.
bool FileLock::openFile (const juce::File& lockFile)
{
    // O_NONBLOCK: a pipe at the name opens at once instead of waiting for a writer.
    const int fd = open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);

    if (fd < 0)
    {
        state = errno == ELOOP || errno == EISDIR ? State::notAFile : State::unavailable;
        return false;
    }

    handle = fd;
    struct stat info;

    if (fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        state = State::notAFile;
        return false;
    }

    return true;
}

FileLock::Attempt FileLock::tryLockOnce() const
{
    if (flock ((int) handle, LOCK_EX | LOCK_NB) == 0)
        return Attempt::taken;

    // A signal that cut the call short is only a reason to try again.
    return errno == EWOULDBLOCK || errno == EINTR ? Attempt::heldElsewhere : Attempt::failed;
}

void FileLock::closeFile()
{
    if (handle >= 0)
        close ((int) handle);
}
