#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/DisplayAvailable.h"

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's Desktop, once made, starts gsettings (which writes its cache in the
// home folder) whether or not a display opens; the X connection alone does not.
bool displayAvailable()
{
    return juce::XWindowSystem::getInstance()->getDisplay() != nullptr;
}
