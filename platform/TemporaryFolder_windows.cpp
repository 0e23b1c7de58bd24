#include "platform/TemporaryFolder.h"

#include <windows.h>

// The folder that the system's temporary path names.
juce::File getSystemTemporaryFolder()
{
    WCHAR path[MAX_PATH + 2] = {};

    if (GetTempPathW ((DWORD) juce::numElementsInArray (path), path) == 0)
        return {};

    return juce::File (juce::String (path));
}
