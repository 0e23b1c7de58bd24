#include "platform/DefaultFolders.h"

#include "installer/PluginFormat.h"

// Per-user folders that Linux hosts scan, so no root rights are needed.
juce::File getDefaultPluginFolder (int formatIndex)
{
    static const char* const children[PluginFormat::count] = { ".vst3", ".clap", ".aax" };
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (children[juce::jlimit (0, PluginFormat::count - 1, formatIndex)]);
}
