#include "app/WindowGeometry.h"

namespace WindowGeometry
{
namespace
{
    // Room left between the window and the user area's edges when 600 does not fit.
    constexpr int fitMargin = 24;

    // Limits that keep nothing from where it is: the base class reads an empty
    // rectangle as a display at the origin.
    juce::Rectangle<int> anywhere (juce::Rectangle<int> around)
    {
        return around.expanded (2 * maximumSide);
    }
} // namespace

juce::Rectangle<int> centredSquare (juce::Rectangle<int> client)
{
    const auto side = juce::jmin (client.getWidth(), client.getHeight());
    return client.withSizeKeepingCentre (side, side);
}

juce::Rectangle<int> initialClientBounds (juce::Rectangle<int> userArea, juce::BorderSize<int> frame)
{
    const auto room = frame.subtractedFrom (userArea.reduced (fitMargin));
    auto side = preferredSide;

    if (frame.addedTo (juce::Rectangle<int> (side, side)).getWidth() > userArea.getWidth()
        || frame.addedTo (juce::Rectangle<int> (side, side)).getHeight() > userArea.getHeight())
        side = juce::jmin (room.getWidth(), room.getHeight());

    side = juce::jlimit (minimumSide, maximumSide, side);

    const auto window = frame.addedTo (juce::Rectangle<int> (side, side)).withCentre (userArea.getCentre());
    return frame.subtractedFrom (window);
}

ClientSquareConstrainer::ClientSquareConstrainer (std::function<juce::BorderSize<int>()> frameToUse)
    : frame (std::move (frameToUse))
{
    setSizeLimits (minimumSide, minimumSide, maximumSide, maximumSide);
    setFixedAspectRatio (1.0);
    // The document window's own: its title bar stays reachable on the screen.
    setMinimumOnscreenAmounts (0x10000, 16, 24, 16);
}

void ClientSquareConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                           const juce::Rectangle<int>& previousBounds,
                                           const juce::Rectangle<int>& limits,
                                           bool isStretchingTop,
                                           bool isStretchingLeft,
                                           bool isStretchingBottom,
                                           bool isStretchingRight)
{
    if (! resizing)
        return;

    const auto border = frame();
    auto client = border.subtractedFrom (bounds);
    const auto previousClient = border.subtractedFrom (previousBounds);
    const auto clientLimits = limits.isEmpty() ? anywhere (client) : border.subtractedFrom (limits);

    ComponentBoundsConstrainer::checkBounds (client, previousClient, clientLimits, isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);
    bounds = border.addedTo (client);
}

void ClientSquareConstrainer::resizeStart()
{
    resizing = true;
}

void ClientSquareConstrainer::resizeEnd()
{
    resizing = false;
}

juce::Rectangle<int> ClientSquareConstrainer::settledClientBounds (juce::Rectangle<int> client, juce::Rectangle<int> lastSquare)
{
    // Which edges moved decides which side leads; with none known, the larger.
    const auto top = client.getY() != lastSquare.getY() && client.getBottom() == lastSquare.getBottom();
    const auto left = client.getX() != lastSquare.getX() && client.getRight() == lastSquare.getRight();
    auto bottom = ! top && client.getHeight() != lastSquare.getHeight();
    auto right = ! left && client.getWidth() != lastSquare.getWidth();

    if (! (top || left || bottom || right))
    {
        bottom = client.getHeight() > client.getWidth();
        right = ! bottom;
    }

    auto settled = client;
    ComponentBoundsConstrainer::checkBounds (settled, lastSquare, anywhere (client), top, left, bottom, right);

    // The edge the frame was not dragged by stays put: the window keeps its
    // title bar where it was instead of centring on its old place.
    return settled.withPosition (left ? client.getRight() - settled.getWidth() : client.getX(),
                                 top ? client.getBottom() - settled.getHeight() : client.getY());
}
} // namespace WindowGeometry
