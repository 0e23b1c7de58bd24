#include "platform/WindowHints.h"

// JUCE reads a titled window's maximised state from Windows itself.
bool windowSizeIsHeld (juce::ComponentPeer& peer)
{
    return peer.isFullScreen() || peer.isMinimised();
}

// Windows has no aspect hint, and the framework applies the window's limits
// itself while the native border is dragged; macOS is not built.
void giveSquareClientHints (juce::ComponentPeer&, int, int)
{
}
