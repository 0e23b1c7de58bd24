#include "platform/CommonDataFolder.h"

// A Linux user installs plug-ins without root, so the shared settings live in
// the user's configuration folder (XDG_CONFIG_HOME, else ~/.config).
juce::File getCommonDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
