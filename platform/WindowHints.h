#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Tells the window manager what the window's client area may be: at least
    minimumSide square, and square where the system carries an aspect. JUCE
    rewrites the hints whenever it moves or sizes the window, so call this again
    after each such change. Does nothing where the system has no such hints or
    the framework already gives them.
*/
void giveSquareClientHints (juce::ComponentPeer& peer, int minimumSide, int maximumSide);

/** True while the system or the window manager holds the window at a size of
    its own: maximised or full screen. A size asked for then would be refused,
    or would take the window out of that state.
*/
bool windowSizeIsHeld (juce::ComponentPeer& peer);
