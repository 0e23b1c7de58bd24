/*
 * Gives the machine-wide macOS plug-in folder for a format name, matched exactly and with regard
 * to case; an unknown name gives an empty File.
 */
#include "platform/DefaultFolders.h"

juce::File getDefaultPluginFolder (const juce::String& formatName)
{
    static const std::pair<const char*, const char*> folders[] {
        { "VST3", "/Library/Audio/Plug-Ins/VST3" },
        { "CLAP", "/Library/Audio/Plug-Ins/CLAP" },
        { "AAX", "/Library/Application Support/Avid/Audio/Plug-Ins" }
    };

    for (const auto& [name, folder] : folders)
        if (formatName == name)
            return juce::File (folder);

    return {};
}
