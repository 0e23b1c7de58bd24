#include "platform/DefaultFolders.h"

#include "installer/PluginFormat.h"

juce::File getDefaultPluginFolder (int formatIndex)
{
    static const char* const folders[PluginFormat::count] = {
        "/Library/Audio/Plug-Ins/VST3",
        "/Library/Audio/Plug-Ins/CLAP",
        "/Library/Application Support/Avid/Audio/Plug-Ins"
    };
    return juce::File (folders[juce::jlimit (0, PluginFormat::count - 1, formatIndex)]);
}
