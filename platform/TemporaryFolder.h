#pragma once

#include <juce_core/juce_core.h>

/** The system's temporary folder, where a stray "script.sh" is removed at shut-down. */
juce::File getSystemTemporaryFolder();
