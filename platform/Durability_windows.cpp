#include "platform/Durability.h"

#include <windows.h>

static HANDLE openForFlush (const juce::File& path, DWORD flags)
{
    return CreateFileW (path.getFullPathName().toWideCharPointer(),
                        GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr,
                        OPEN_EXISTING,
                        flags,
                        nullptr);
}

bool syncFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;

    const auto handle = openForFlush (file, FILE_ATTRIBUTE_NORMAL);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    const bool flushed = FlushFileBuffers (handle) != 0;
    CloseHandle (handle);
    return flushed;
}

// NTFS journals renames; flushing the folder's handle (a folder opens only with
// backup semantics) pushes them out where the system allows it. Where it does not
// (no write access to the folder handle, a file system without the call), the
// journal is all there is.
bool syncFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    const auto handle = openForFlush (folder, FILE_FLAG_BACKUP_SEMANTICS);

    if (handle == INVALID_HANDLE_VALUE)
        return true;

    const bool flushed = FlushFileBuffers (handle) != 0;
    const auto error = flushed ? (DWORD) ERROR_SUCCESS : GetLastError();
    CloseHandle (handle);

    return flushed || error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_PARAMETER;
}

bool moveFileOver (const juce::File& source, const juce::File& target)
{
    return MoveFileExW (source.getFullPathName().toWideCharPointer(),
                        target.getFullPathName().toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
}
