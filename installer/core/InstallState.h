#pragma once

#include <juce_core/juce_core.h>

/** The state of one format in its destination folder. */
enum class InstallState
{
    notInstalled, ///< no bundle at the bundle path
    installed, ///< installed in the product version or newer, or of unknown version
    needsUpdate ///< installed in an older version
};

/** "NOT INSTALLED", "INSTALLED" or "NEEDS UPDATE". */
juce::String getInstallStateLabel (InstallState state);
