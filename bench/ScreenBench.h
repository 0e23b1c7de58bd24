#pragma once

#include "InstallBench.h"

/** What detection costs the screen: version reading by file size, and a paint
    with every format installed against one with none.
*/
namespace ScreenBench
{
struct VersionTimes
{
    double small = 0, large = 0; ///< median seconds per read
    juce::int64 smallBytes = 0, largeBytes = 0;
    juce::String error;
};

/** Reads the version of a small and a large plug-in file, in alternating batches. */
VersionTimes measureVersionReading (const juce::File& smallFile, const juce::File& largeFile);

struct PaintTimes
{
    double none = 0, all = 0; ///< median seconds per paint
    double ratio = 0; ///< median over the rounds of all / none, each round's two batches run side by side
    double detection = 0; ///< median seconds to detect all three installed formats, outside a paint
    juce::String error;
};

/** MainComponent::paint into a 600 x 600 image, its folders switched between
    empty ones and ones where the engine installed all three formats.
    Needs JUCE's GUI initialised and HOME pointing at a private folder.
*/
PaintTimes measurePaint (const InstallBench::ArchiveSet& archives);
} // namespace ScreenBench
