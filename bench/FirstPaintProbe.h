#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Reports a window's first paint for the start-up benchmark: a transparent
    component laid over the whole window that, when it is first painted, prints
    the monotonic time in nanoseconds and ends the process at once.

    It lives only in the benchmark's probe programs; the installer has none.
*/
class FirstPaintProbe : public juce::Component
{
public:
    FirstPaintProbe();

    /** Lays a probe over the first top-level window; the window keeps it. */
    static void attachToFirstWindow();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirstPaintProbe)
};
