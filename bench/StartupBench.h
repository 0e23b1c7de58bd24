#pragma once

#include <juce_core/juce_core.h>

/** Start-up from exec to the first paint of the window, for the installer and
    for a bare JUCE window, both run under the display in DISPLAY.
*/
namespace StartupBench
{
struct StartupTimes
{
    int runs = 0;
    double installer = 0, bare = 0; ///< median seconds from exec to first paint
    juce::String error;
};

/** Launches the two probe programs in turn, runs times each. */
StartupTimes measure (const juce::File& installerProbe, const juce::File& bareProbe, int runs);
} // namespace StartupBench
