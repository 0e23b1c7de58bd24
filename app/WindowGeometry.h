#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The window's geometry without a window: what the client area may be, where
    the screen sits in it, and the size the window starts with. The client area
    is what the screen fills; the system's or window manager's frame lies around it.
*/
namespace WindowGeometry
{
inline constexpr int minimumSide = 128;
inline constexpr int maximumSide = 32768;
inline constexpr int preferredSide = 600;

/** The largest square centred in a client area: where the screen goes while the
    platform holds the window at a size that is not square.
*/
juce::Rectangle<int> centredSquare (juce::Rectangle<int> client);

/** The window's client bounds at start: preferredSide square unless that and the
    frame do not fit the display's user area with a margin; then the largest
    square that does. Centred on the user area, frame included.
*/
juce::Rectangle<int> initialClientBounds (juce::Rectangle<int> userArea, juce::BorderSize<int> frame);

/** Keeps the client area square and between minimumSide and maximumSide while the
    user drags the screen's grip or, where the system sizes through it (Windows),
    the native border. Callers hand it bounds with the frame included; the frame
    is taken off before the aspect and the limits apply, and put back after.

    A size that arrives outside such a drag (a window manager's frame, a
    maximise, another program's resize) is left as it is: the window settles
    it once it ends (settledClientBounds), because a size changed here would
    not reach a window manager's window under Wine, and the two would disagree.
*/
class ClientSquareConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    /** frame gives the frame's borders at the moment of the call. */
    explicit ClientSquareConstrainer (std::function<juce::BorderSize<int>()> frame);

    void checkBounds (juce::Rectangle<int>& bounds,
                      const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits,
                      bool isStretchingTop,
                      bool isStretchingLeft,
                      bool isStretchingBottom,
                      bool isStretchingRight) override;

    void resizeStart() override;
    void resizeEnd() override;

    /** The frame's borders now. */
    juce::BorderSize<int> getFrame() const { return frame(); }

    /** True between the start and the end of a drag. */
    bool isResizing() const noexcept { return resizing; }

    /** The square client bounds for a client the platform left unsquare or out
        of limits: the side that moved since the last square leads, as in a drag.
    */
    juce::Rectangle<int> settledClientBounds (juce::Rectangle<int> client, juce::Rectangle<int> lastSquare);

private:
    std::function<juce::BorderSize<int>()> frame;
    bool resizing = false;
};
} // namespace WindowGeometry
