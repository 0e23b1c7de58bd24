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
