#include "platform/TemporaryFolder.h"

// The system's $TMPDIR, not JUCE's per-application cache folder.
juce::File getSystemTemporaryFolder()
{
    if (auto* dir = std::getenv ("TMPDIR"))
        return juce::File (juce::CharPointer_UTF8 (dir));

    return juce::File ("/tmp");
}
