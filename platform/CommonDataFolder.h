#pragma once

#include <juce_core/juce_core.h>

/** The folder that holds the maker's settings folder, shared by all of the
    maker's installers on this machine. Empty when the system cannot tell.
    Never created by this call.
*/
juce::File getCommonDataFolder();
