#pragma once

#include <juce_core/juce_core.h>

/** The standard destination folder of a plug-in format on this platform, used
    when the settings file does not name one.
*/
juce::File getDefaultPluginFolder (int formatIndex);
