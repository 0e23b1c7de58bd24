// Talks to the X server through JUCE's connection: one function writes the window's size hints,
// the other reads its state back. Both give up quietly when there is no display, and hold JUCE's X
// lock while they use the window's properties. The define must stand before the include, which
// otherwise leaves out the X11 declarations.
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
    // Peer bounds are logical, X hints physical: at scale 1.5 a minimumSide of 400 becomes 600.
    const auto bounds = (peer.getBounds().toDouble() * scale).toNearestInt();
    const auto windowH = (::Window) peer.getNativeHandle();

    juce::XWindowSystemUtilities::ScopedXLock xLock;

    if (auto* hints = x->xAllocSizeHints())
    {
        // Setting the hints replaces the whole property, so position and size are repeated here;
        // fields without their flag are ignored.
        hints->flags = USPosition | USSize | PMinSize | PMaxSize | PAspect;
        hints->x = bounds.getX();
        hints->y = bounds.getY();
        hints->width = bounds.getWidth();
        hints->height = bounds.getHeight();
        hints->min_width = hints->min_height = juce::roundToInt (minimumSide * scale);
        hints->max_width = hints->max_height = juce::roundToInt (maximumSide * scale);
        // Equal lowest and highest ratios of 1/1 leave only squares.
        hints->min_aspect.x = hints->min_aspect.y = 1;
        hints->max_aspect.x = hints->max_aspect.y = 1;
        x->xSetWMNormalHints (windowSystem->getDisplay(), windowH, hints);
        x->xFree (hints);
    }
}

// JUCE knows only the full screen it asked for itself; a window manager's
// maximise shows in _NET_WM_STATE.
bool windowSizeIsHeld (juce::ComponentPeer& peer)
{
    if (peer.isFullScreen() || peer.isMinimised())
        return true;

    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return false;

    auto* display = windowSystem->getDisplay();
    using juce::XWindowSystemUtilities::Atoms;
    // An atom nobody has created yet comes back as None, and is skipped in the comparison below.
    const Atom held[] = { Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_VERT"),
                          Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                          Atoms::getIfExists (display, "_NET_WM_STATE_FULLSCREEN") };

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    juce::XWindowSystemUtilities::GetXProperty state (display,
                                                      (::Window) peer.getNativeHandle(),
                                                      Atoms::getIfExists (display, "_NET_WM_STATE"),
                                                      0,
                                                      64,
                                                      false,
                                                      XA_ATOM);

    if (! state.success || state.actualFormat != 32 || state.data == nullptr)
        return false;

    // Xlib hands over format 32 items as longs, 8 bytes each on 64-bit Linux, so a 32-bit pointer
    // would misread them.
    const auto* atoms = reinterpret_cast<const unsigned long*> (state.data);

    // One match is enough: a window maximised in a single direction counts as held.
    for (unsigned long i = 0; i < state.numItems; ++i)
        for (auto atom : held)
            if (atom != None && atoms[i] == atom)
                return true;

    return false;
}
