#pragma once

#include <juce_core/juce_core.h>

/** The standard destination folder of a plug-in format, used when the settings
    file does not name one, from the form the format table gives for this
    platform: an absolute path, or "~/" followed by a folder in the user's home
    folder. An empty form gives an empty path.
*/
juce::File resolveDefaultFolder (const juce::String& folderForm);
