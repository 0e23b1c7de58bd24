#include "platform/FileLock.h"

#include <windows.h>

// A byte-range lock on the lock file: the system drops it when the handle
// closes or the process ends. FILE_FLAG_OPEN_REPARSE_POINT: a link or junction
// at the name is opened itself, and then refused, never followed.
bool FileLock::openFile (const juce::File& lockFile)
{
    const auto path = lockFile.getFullPathName();
    const auto attributes = GetFileAttributesW (path.toWideCharPointer());

    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    {
        state = State::notAFile;
        return false;
    }

    const auto file = CreateFileW (path.toWideCharPointer(),
                                   GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr,
                                   OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr);

    if (file == INVALID_HANDLE_VALUE)
        return false;

    handle = (juce::pointer_sized_int) file;
    BY_HANDLE_FILE_INFORMATION info {};

    if (GetFileType (file) != FILE_TYPE_DISK || GetFileInformationByHandle (file, &info) == 0
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    {
        state = State::notAFile;
        return false;
    }

    return true;
}

FileLock::Attempt FileLock::tryLockOnce() const
{
    OVERLAPPED whole {};

    if (LockFileEx ((HANDLE) handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole) != 0)
        return Attempt::taken;

    return GetLastError() == ERROR_LOCK_VIOLATION ? Attempt::heldElsewhere : Attempt::failed;
}

void FileLock::closeFile()
{
    if (handle != -1)
        CloseHandle ((HANDLE) handle);
}
