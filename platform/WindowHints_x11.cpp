#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/WindowHints.h"

void giveSquareClientHints (juce::ComponentPeer& peer, int minimumSide, int maximumSide)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* x = juce::X11Symbols::getInstance();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || x == nullptr)
        return;

    // JUCE's own hints name the position and size the program asked for; they
    // are kept, with the limits and a 1:1 aspect on the client window itself
    // (X hints never include the window manager's frame).
    const auto scale = peer.getPlatformScaleFactor();
    const auto bounds = (peer.getBounds().toDouble() * scale).toNearestInt();
    const auto windowH = (::Window) peer.getNativeHandle();

    juce::XWindowSystemUtilities::ScopedXLock xLock;

    if (auto* hints = x->xAllocSizeHints())
    {
        hints->flags = USPosition | USSize | PMinSize | PMaxSize | PAspect;
        hints->x = bounds.getX();
        hints->y = bounds.getY();
        hints->width = bounds.getWidth();
        hints->height = bounds.getHeight();
        hints->min_width = hints->min_height = juce::roundToInt (minimumSide * scale);
        hints->max_width = hints->max_height = juce::roundToInt (maximumSide * scale);
        hints->min_aspect.x = hints->min_aspect.y = 1;
        hints->max_aspect.x = hints->max_aspect.y = 1;
        x->xSetWMNormalHints (windowSystem->getDisplay(), windowH, hints);
        x->xFree (hints);
    }
}
