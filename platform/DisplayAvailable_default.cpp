/*
 * Answers from JUCE's list of connected displays.
 */
#include "platform/DisplayAvailable.h"

#include <juce_gui_basics/juce_gui_basics.h>

bool displayAvailable()
{
    // The first getInstance() call creates the Desktop.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
