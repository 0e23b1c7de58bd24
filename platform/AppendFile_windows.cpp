#include "platform/AppendFile.h"

#include <windows.h>

namespace
{
// A byte far past the end of any log: every writer locks it around its append.
// Nothing is ever read or written there, so the lock holds up no reader and no write.
constexpr DWORD appendLockLow = MAXDWORD;
constexpr DWORD appendLockHigh = 0x7fffffff;

HANDLE openForAppending (const juce::File& file, DWORD access)
{
    return CreateFileW (file.getFullPathName().toWideCharPointer(),
                        access,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr,
                        OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL,
                        nullptr);
}
} // namespace

AppendFile::~AppendFile()
{
    if (isOpen())
        CloseHandle ((HANDLE) handle);
}

bool AppendFile::open (const juce::File& file)
{
    if (isOpen() || file.getFullPathName().isEmpty())
        return false;

    // Append access without write access makes every write go to the end of the
    // file; sharing writing and deleting lets other runs log to it (and a reader
    // rotate it) meanwhile. Read access is what the lock in append() needs; a
    // log this account may only append to is still opened, without it.
    auto opened = openForAppending (file, GENERIC_READ | FILE_APPEND_DATA);

    if (opened == INVALID_HANDLE_VALUE)
        opened = openForAppending (file, FILE_APPEND_DATA);

    if (opened == INVALID_HANDLE_VALUE)
        return false;

    handle = (juce::pointer_sized_int) opened;
    return true;
}

bool AppendFile::append (const void* data, size_t numBytes)
{
    if (! isOpen() || numBytes > MAXDWORD)
        return false;

    // Not every system finds the end and writes there in one step: Wine reads
    // the size, then writes at it, so two runs appending at once wrote their
    // lines at the same place and one was lost. The lock makes the appends of
    // all runs one after another; the system drops it if a run dies holding it.
    // Where no lock can be had, the write goes ahead as before.
    OVERLAPPED lockByte {};
    lockByte.Offset = appendLockLow;
    lockByte.OffsetHigh = appendLockHigh;
    const auto locked = LockFileEx ((HANDLE) handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lockByte) != 0;

    DWORD written = 0;
    const auto ok = WriteFile ((HANDLE) handle, data, (DWORD) numBytes, &written, nullptr) && written == numBytes;

    if (locked)
        UnlockFileEx ((HANDLE) handle, 0, 1, 0, &lockByte);

    return ok;
}

bool AppendFile::isOpen() const noexcept
{
    return handle != -1 && handle != (juce::pointer_sized_int) INVALID_HANDLE_VALUE;
}
