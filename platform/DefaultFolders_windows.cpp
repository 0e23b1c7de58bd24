#include "platform/DefaultFolders.h"

// A fixed drive-letter root, not looked up from the system: the formats'
// own documentation names these folders.
juce::File getDefaultPluginFolder (const juce::String& formatName)
{
    static const std::pair<const char*, const char*> children[] { { "VST3", "VST3" }, { "CLAP", "CLAP" }, { "AAX", "Avid/Audio/Plug-Ins" } };

    for (const auto& [name, child] : children)
        if (formatName == name)
            return juce::File ("C:/Program Files/Common Files").getChildFile (child);

    return {};
}
