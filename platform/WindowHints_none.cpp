#include "platform/WindowHints.h"

// Windows has no aspect hint, and the framework applies the window's limits
// itself while the native border is dragged; macOS is not built.
void giveSquareClientHints (juce::ComponentPeer&, int, int)
{
}
