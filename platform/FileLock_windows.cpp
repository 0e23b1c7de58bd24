#include "platform/FileLock.h"

#include <windows.h>

// A byte-range lock on the lock file: the system drops it when the handle
// closes or the process ends. FILE_FLAG_OPEN_REPARSE_POINT: a link or junction
// at the name is opened itself, and then refused, never followed.
FileLock::FileLock (const juce::File& lockFile, int waitMilliseconds)
{
    lockFile.getParentDirectory().createDirectory();
    const auto path = lockFile.getFullPathName();
    const auto attributes = GetFileAttributesW (path.toWideCharPointer());

    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    {
        state = State::notAFile;
        return;
    }

    const auto file = CreateFileW (path.toWideCharPointer(),
                                   GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr,
                                   OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr);

    if (file == INVALID_HANDLE_VALUE)
        return;

    handle = (juce::pointer_sized_int) file;
    BY_HANDLE_FILE_INFORMATION info {};

    if (GetFileType (file) != FILE_TYPE_DISK || GetFileInformationByHandle (file, &info) == 0
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    {
        state = State::notAFile;
        return;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMilliseconds);

    for (;;)
    {
        OVERLAPPED whole {};

        if (LockFileEx (file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole) != 0)
        {
            state = State::held;
            return;
        }

        if (GetLastError() != ERROR_LOCK_VIOLATION)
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
    if (handle != -1)
        CloseHandle ((HANDLE) handle);
}
