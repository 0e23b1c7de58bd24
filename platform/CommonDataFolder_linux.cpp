#include "platform/CommonDataFolder.h"

// A Linux user installs plug-ins without root, so the shared settings live in
// the user's configuration folder: $XDG_CONFIG_HOME when it names an absolute
// folder (JUCE itself only reads user-dirs.dirs), else JUCE's ~/.config.
juce::File getCommonDataFolder()
{
    if (const char* config = std::getenv ("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return juce::File (juce::CharPointer_UTF8 (config));

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
