#include "platform/FileVersion.h"

// JUCE asks the system (GetFileVersionInfo, VerQueryValue) and formats the fixed file
// version as HIWORD.LOWORD of dwFileVersionMS, then of dwFileVersionLS: "1.0.3.0".
juce::String readPluginFileVersion (const juce::File& pluginFile)
{
    return pluginFile.getVersion();
}
