#include "platform/FileKind.h"

#include <windows.h>

// The attributes alone: a folder or a device is no file to read.
bool isRegularFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;

    const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());

    return attributes != INVALID_FILE_ATTRIBUTES
           && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

PathLook lookAtPath (const juce::File& file, juce::String& error)
{
    if (file.getFullPathName().isEmpty())
        return PathLook::missing;

    const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());

    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 ? PathLook::regularFile : PathLook::other;

    // The maker's folder missing gives ERROR_PATH_NOT_FOUND for the file in it:
    // nothing is there either. Any other error (no access, a network failure) says nothing.
    const auto code = GetLastError();

    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return PathLook::missing;

    error = "Windows error " + juce::String ((int) code);
    return PathLook::failed;
}
