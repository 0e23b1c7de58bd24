#include "platform/CommonDataFolder.h"

#include <shlobj.h>
#include <windows.h>

// The all-users application-data folder (ProgramData), asked for without
// creating it.
juce::File getCommonDataFolder()
{
    WCHAR path[MAX_PATH + 256] = {};

    if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_COMMON_APPDATA, FALSE))
        return {};

    return juce::File (juce::String (path));
}
