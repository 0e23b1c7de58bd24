#include "platform/DefaultFolders.h"

// Per-user folders that Linux hosts scan, so no root rights are needed.
juce::File getDefaultPluginFolder (const juce::String& formatName)
{
    static const std::pair<const char*, const char*> children[] { { "VST3", ".vst3" }, { "CLAP", ".clap" }, { "AAX", ".aax" } };

    for (const auto& [name, child] : children)
        if (formatName == name)
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (child);

    return {};
}
