#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// flock, not fcntl: its lock belongs to the open file, so it is not dropped when
// the process closes another descriptor of the same file. A read-only open is
// enough to lock, so the lock file of one user locks for all users.
FileLock::FileLock (const juce::File& lockFile, int waitMilliseconds)
{
    const auto path = lockFile.getFullPathName();
    lockFile.getParentDirectory().createDirectory();

    // O_NONBLOCK: a pipe at the name opens at once instead of waiting for a writer.
    const int fd = open (path.toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);

    if (fd < 0)
    {
        state = errno == ELOOP || errno == EISDIR ? State::notAFile : State::unavailable;
        return;
    }

    handle = fd;
    struct stat info;

    if (fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        state = State::notAFile;
        return;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMilliseconds);

    for (;;)
    {
        if (flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            state = State::held;
            return;
        }

        if (errno != EWOULDBLOCK && errno != EINTR)
            return;

        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            state = State::busy;
            return;
        }

        juce::Thread::sleep (20);
    }
}

FileLock::~FileLock()
{
    if (handle >= 0)
        close ((int) handle);
}
