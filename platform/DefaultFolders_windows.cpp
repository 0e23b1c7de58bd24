#include "platform/DefaultFolders.h"

#include "installer/PluginFormat.h"

// A fixed drive-letter root, not looked up from the system: the formats'
// own documentation names these folders.
juce::File getDefaultPluginFolder (int formatIndex)
{
    static const char* const children[PluginFormat::count] = { "VST3", "CLAP", "Avid/Audio/Plug-Ins" };
    return juce::File ("C:/Program Files/Common Files").getChildFile (children[juce::jlimit (0, PluginFormat::count - 1, formatIndex)]);
}
