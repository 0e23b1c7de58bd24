#include "platform/FileVersion.h"

#include "platform/FileKind.h"

// JUCE asks the system (GetFileVersionInfo, VerQueryValue) and formats the fixed file
// version as HIWORD.LOWORD of dwFileVersionMS, then of dwFileVersionLS: "1.0.3.0".
juce::String readPluginFileVersion (const juce::File& pluginFile)
{
    return pluginFile.getVersion();
}

RegularFileVersion readRegularPluginFileVersion (const juce::File& pluginFile)
{
    juce::String error;
    const auto look = lookAtPath (pluginFile, error);
    RegularFileVersion found;
    found.exists = look == PathLook::regularFile || look == PathLook::other;
    found.regular = look == PathLook::regularFile;

    if (found.regular)
        found.version = readPluginFileVersion (pluginFile);

    return found;
}
