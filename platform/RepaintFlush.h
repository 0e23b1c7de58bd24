#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Sees that a shown window's pending repaints reach the screen. JUCE hands
    them to the system on the display's vertical blank; where that signal never
    comes (Windows under Wine), a window would change only when the system asks
    it to repaint. Destroying the object stops whatever it started.
*/
class RepaintFlush
{
public:
    virtual ~RepaintFlush() = default;
};

/** Starts watching a window that has just been shown; the window must outlive
    the result. Empty where JUCE's own flushing needs no help.
*/
std::unique_ptr<RepaintFlush> watchPendingRepaints (juce::Component& window);
