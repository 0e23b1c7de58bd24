#include "platform/Durability.h"

#include <windows.h>

static bool flushPath (const juce::File& path, DWORD flags, bool accessDeniedIsSuccess)
{
    if (path.getFullPathName().isEmpty())
        return false;

    const auto handle = CreateFileW (path.getFullPathName().toWideCharPointer(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return accessDeniedIsSuccess && GetLastError() == ERROR_ACCESS_DENIED;

    auto flushed = FlushFileBuffers (handle) != 0;

    if (! flushed && accessDeniedIsSuccess && GetLastError() == ERROR_ACCESS_DENIED)
        flushed = true;

    CloseHandle (handle);
    return flushed;
}

bool syncFile (const juce::File& file) { return flushPath (file, FILE_ATTRIBUTE_NORMAL, false); }

// A folder opens only with FILE_FLAG_BACKUP_SEMANTICS, and flushing it needs
// rights most users lack; NTFS journals the rename itself.
bool syncFolder (const juce::File& folder) { return flushPath (folder, FILE_FLAG_BACKUP_SEMANTICS, true); }

bool moveFileOver (const juce::File& source, const juce::File& target)
{
    return MoveFileExW (source.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
}
