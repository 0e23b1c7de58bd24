#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Sees that input the system has already delivered to a shown window is
    handled while the mouse rests. Where JUCE can leave a delivered event
    waiting until the next one arrives (X11), a click could otherwise stay half
    done: pressed but never released. Destroying the object stops whatever it
    started.
*/
class PendingInput
{
public:
    virtual ~PendingInput() = default;
};

/** Starts watching a window that has just been shown; the window must outlive
    the result. Empty where every delivered event is handled when it arrives.
*/
std::unique_ptr<PendingInput> watchPendingInput (juce::Component& window);
