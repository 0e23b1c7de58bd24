#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** The installed version of a plug-in file: the fixed file version of its Windows
    version resource as "major.minor.build.revision", e.g. "1.0.3.0".

    Returns an empty string when the file is missing, cannot be read or has no
    version resource. Each platform's implementation is in its own
    FileVersion_<platform>.cpp, chosen by the build.
*/
juce::String readPluginFileVersion (const juce::File& pluginFile);
