/*
 * Leaves the choice of folder to JUCE's own Linux lookup.
 */
#include "platform/TemporaryFolder.h"

// $TMPDIR, else /tmp.
juce::File getSystemTemporaryFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}
