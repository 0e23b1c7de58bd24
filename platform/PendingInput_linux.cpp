// The X11 declarations JUCE keeps to itself: its connection and its lock.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/PendingInput.h"

namespace
{
// JUCE reads the X connection when its socket becomes readable. Its painting
// reads from the same connection too, and input that comes in meanwhile waits
// in Xlib's queue with the socket already drained, so nothing wakes JUCE for
// it until the next event arrives. A click made while the window repaints
// (likely on a loaded machine) then stays pressed, and does nothing, for as
// long as the mouse rests. At each vertical blank, which JUCE's window gets
// anyway, a queue that still holds events is woken: a message the window
// ignores comes back through the socket, and JUCE reads everything that waits.
class X11PendingInput final : public PendingInput
{
public:
    explicit X11PendingInput (juce::Component& windowToWatch)
        : window (windowToWatch),
          attachment (&windowToWatch, [this]
                      { wakeIfInputWaits(); })
    {
    }

private:
    void wakeIfInputWaits()
    {
        auto* peer = window.getPeer();
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();

        if (peer == nullptr || display == nullptr)
            return;

        auto& x = *juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock lock;

        // Counts only what Xlib already holds: no round trip to the server.
        if (x.xEventsQueued (display, QueuedAlready) == 0)
            return;

        if (wakeAtom == None)
            wakeAtom = x.xInternAtom (display, "QF_INSTALLER_WAKE", False);

        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (::Window) peer->getNativeHandle();
        event.xclient.message_type = wakeAtom;
        event.xclient.format = 32;
        x.xSendEvent (display, event.xclient.window, False, NoEventMask, &event);
        x.xFlush (display);
    }

    juce::Component& window;
    Atom wakeAtom = None;
    juce::VBlankAttachment attachment;
};
} // namespace

std::unique_ptr<PendingInput> watchPendingInput (juce::Component& window)
{
    return std::make_unique<X11PendingInput> (window);
}
