#pragma once

#include <juce_core/juce_core.h>

/** The standard destination folder of a plug-in format on this platform, used
    when the settings file does not name one. The format is given by its name
    ("VST3", "CLAP" or "AAX"); any other name gives an empty path.
*/
juce::File getDefaultPluginFolder (const juce::String& formatName);
