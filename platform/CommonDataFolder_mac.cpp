#include "platform/CommonDataFolder.h"

// /Library: machine-wide, like ProgramData on Windows.
juce::File getCommonDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
}
