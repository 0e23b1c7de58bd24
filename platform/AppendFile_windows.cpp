#include "platform/AppendFile.h"

#include <windows.h>

AppendFile::~AppendFile()
{
    if (isOpen())
        CloseHandle ((HANDLE) handle);
}

bool AppendFile::open (const juce::File& file)
{
    if (isOpen() || file.getFullPathName().isEmpty())
        return false;

    // Append access alone makes every write go to the end of the file; sharing
    // writing and deleting lets other runs log to it (and a reader rotate it) meanwhile.
    const auto opened = CreateFileW (file.getFullPathName().toWideCharPointer(),
                                     FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr,
                                     OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL,
                                     nullptr);

    if (opened == INVALID_HANDLE_VALUE)
        return false;

    handle = (juce::pointer_sized_int) opened;
    return true;
}

bool AppendFile::append (const void* data, size_t numBytes)
{
    if (! isOpen() || numBytes > MAXDWORD)
        return false;

    DWORD written = 0;
    return WriteFile ((HANDLE) handle, data, (DWORD) numBytes, &written, nullptr) && written == numBytes;
}

bool AppendFile::isOpen() const noexcept
{
    return handle != -1 && handle != (juce::pointer_sized_int) INVALID_HANDLE_VALUE;
}
