#pragma once

#include "installer/core/InstallState.h"

#include <juce_core/juce_core.h>

/** What detection found for one format. */
struct DetectionResult
{
    InstallState state = InstallState::notInstalled;
    juce::String version; ///< the installed plug-in file's version, empty when none could be read
};

/** The format's bundle below a destination folder: the folder's child named
    product name + bundle extension. An empty folder gives an empty path, so a
    format without a destination never resolves against the working directory
    or a drive root.
*/
juce::File makeBundleFile (const juce::File& folder, const juce::String& productName, int formatIndex);

/** True when the path is not empty and names an existing file or folder. */
bool pathExists (const juce::File& path);

/** The plug-in file whose version is read: inside a folder bundle, or the CLAP bundle itself. */
juce::File getVersionFile (const juce::File& bundle, const juce::String& productName, int formatIndex);

/** Classifies a format's bundle against the version this build installs.
    Nothing is cached: every call reads the file system again.
*/
DetectionResult detectInstallState (const juce::File& bundle, const juce::String& productName, const juce::String& productVersion, int formatIndex);

/** As above, with the bundle's plug-in file as getVersionFile() gives it. */
DetectionResult detectInstallState (const juce::File& bundle, const juce::File& versionFile, const juce::String& productVersion);

/** "NOT INSTALLED", or "v" + version + " " + label, or the label alone when no version was read. */
juce::String getStatusText (const DetectionResult& result);
