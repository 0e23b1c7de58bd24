#include "platform/RepaintFlush.h"

// JUCE's Linux and macOS windows always get their vertical blank (a timer of
// JUCE's own, or the display link), so there is nothing to watch.
std::unique_ptr<RepaintFlush> watchPendingRepaints (juce::Component&)
{
    return {};
}
