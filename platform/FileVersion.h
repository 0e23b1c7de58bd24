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

/** What readRegularPluginFileVersion() found at a path. */
struct RegularFileVersion
{
    bool exists = false; ///< something is there, of any kind; false too when the look itself failed
    bool regular = false; ///< a regular file (a link counts as what it points to)
    juce::String version; ///< as readPluginFileVersion(); empty unless regular
};

/** Reads the version only when the path names a regular file, so a named pipe or a
    device is never opened; one look at the path tells that, whether anything is there
    at all, and (on POSIX) the file's size for the read. The screen calls this for each
    format on every paint, so it asks the file system no more than it must.
*/
RegularFileVersion readRegularPluginFileVersion (const juce::File& pluginFile);
