/*
 * Checks the arithmetic that keeps the window's client area square: where the square lies, how
 * large the window starts, and how a resize is corrected. Resizing has two paths. During a drag,
 * between resizeStart and resizeEnd, checkBounds corrects the framed bounds in place; outside a
 * drag it leaves them alone, and settledClientBounds works out a square from the client bounds
 * afterwards. No window is opened, so the frame is passed in as plain numbers.
 */
#include "app/WindowGeometry.h"

#include <gtest/gtest.h>

using namespace WindowGeometry;
using juce::BorderSize;
using juce::Rectangle;

namespace juce
{
// How a failed comparison shows a rectangle.
static void PrintTo (const Rectangle<int>& r, std::ostream* out)
{
    *out << r.toString();
}
} // namespace juce

namespace
{
// A Windows 10 frame at 100 %: caption and top border 31, sides and bottom 8.
const BorderSize<int> windowsFrame { 31, 8, 8, 8 };
} // namespace

TEST (WindowGeometry, TheScreenIsTheLargestSquareCentredInTheClient)
{
    // The spare length is split evenly and rounded down: (750 - 600) / 2 = 75 across, and (731 -
    // 600) / 2 = 65 down.
    EXPECT_EQ (centredSquare ({ 0, 0, 750, 600 }), Rectangle<int> (75, 0, 600, 600));
    EXPECT_EQ (centredSquare ({ 0, 0, 600, 731 }), Rectangle<int> (0, 65, 600, 600));
    EXPECT_EQ (centredSquare ({ 0, 0, 500, 500 }), Rectangle<int> (0, 0, 500, 500));
}

TEST (WindowGeometry, TheWindowStartsAt600UnlessThatDoesNotFitTheUserArea)
{
    struct Case
    {
        const char* name;
        Rectangle<int> userArea;
        BorderSize<int> frame;
        int side;
    };
    // 600 is kept as long as it fits together with the frame: 600 + 8 + 8 = 616 and 600 + 31 + 8 =
    // 639. Only when it does not fit do 48 pixels come off as well, as in 540 - 48 - 25 = 467,
    // where 25 is the frame's top and bottom, 23 + 2.
    const Case cases[] = {
        { "1280 x 1024 at 96 DPI", { 0, 0, 1280, 1024 }, windowsFrame, 600 },
        { "exactly fits with the frame", { 0, 0, 616, 639 }, windowsFrame, 600 },
        { "1920 x 1080 at 192 DPI, as logical pixels", { 0, 0, 960, 540 }, { 23, 2, 2, 2 }, 540 - 48 - 25 },
        { "1366 x 768 at 125 %, above a task bar", { 0, 0, 1093, 582 }, windowsFrame, 582 - 48 - 39 },
        { "a second display's user area, away from the origin", { 1920, 100, 1024, 500 }, windowsFrame, 500 - 48 - 39 },
        { "an area too small for anything", { 0, 0, 200, 150 }, windowsFrame, minimumSide },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto client = initialClientBounds (c.userArea, c.frame);
        EXPECT_EQ (client.getWidth(), c.side);
        EXPECT_EQ (client.getHeight(), c.side);

        const auto window = c.frame.addedTo (client);
        // It is the framed window that is centred, not the client. One pixel of difference is
        // allowed because halving an odd length rounds.
        EXPECT_LE (std::abs (window.getCentreX() - c.userArea.getCentreX()), 1);
        EXPECT_LE (std::abs (window.getCentreY() - c.userArea.getCentreY()), 1);

        // A side held at minimumSide is not reduced further to fit, so containment is asked only
        // of the larger ones.
        if (c.side > minimumSide)
        {
            EXPECT_TRUE (c.userArea.contains (window)) << window.toString() << " in " << c.userArea.toString();
        }
    }
}

// The grip and the native border hand over bounds with the frame included; the
// client must come out square and within the limits.
TEST (WindowGeometry, ADragKeepsTheClientSquareAndWithinTheLimits)
{
    struct Case
    {
        const char* name;
        Rectangle<int> client;
        bool top, left, bottom, right;
        Rectangle<int> expected;
    };
    // This square spans 100 to 700 on both axes, with its centre at 400. Pulling the right edge to
    // a width of 750 therefore gives y = 400 - 375 = 25, while pulling the left edge out to 50
    // keeps the right edge at 700 and gives y = 400 - 325 = 75.
    const Rectangle<int> before { 100, 100, 600, 600 };
    const Case cases[] = {
        { "the corner out", { 100, 100, 700, 650 }, false, false, true, true, { 100, 100, 700, 700 } },
        // One edge alone: the window grows evenly along the other axis, as JUCE's drag does.
        { "the right edge wider", { 100, 100, 750, 600 }, false, false, false, true, { 100, 25, 750, 750 } },
        { "the bottom edge taller", { 100, 100, 600, 731 }, false, false, true, false, { 35, 100, 731, 731 } },
        { "the left edge wider", { 50, 100, 650, 600 }, false, true, false, false, { 50, 75, 650, 650 } },
        { "the corner far in", { 100, 100, 20, 1 }, false, false, true, true, { 100, 100, 128, 128 } },
        { "the corner beyond the largest", { 100, 100, 40000, 40000 }, false, false, true, true, { 100, 100, 32768, 32768 } },
    };

    // The expected client is the same for each frame, the empty one included, so the frame has to
    // come off before squaring and go back on after it.
    for (const auto& frame : { windowsFrame, BorderSize<int>(), BorderSize<int> { 62, 16, 16, 16 } })
    {
        ClientSquareConstrainer constrainer ([frame]
                                             { return frame; });
        // Without this call checkBounds would take the bounds as coming from outside a drag and
        // leave them unsquare.
        constrainer.resizeStart();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto bounds = frame.addedTo (c.client);
            constrainer.checkBounds (bounds, frame.addedTo (before), {}, c.top, c.left, c.bottom, c.right);
            EXPECT_EQ (frame.subtractedFrom (bounds), c.expected) << "frame top " << frame.getTop();
        }
    }
}

// Outside a drag the size is the platform's (a window manager's frame, Wine's
// managed window): changing it here would not reach the window manager.
TEST (WindowGeometry, ASizeHandedOverOutsideADragIsLeftForTheWindowToSettle)
{
    ClientSquareConstrainer constrainer ([]
                                         { return windowsFrame; });
    const auto handed = windowsFrame.addedTo (Rectangle<int> (100, 100, 750, 600));
    auto bounds = handed;
    constrainer.checkBounds (bounds, windowsFrame.addedTo (Rectangle<int> (100, 100, 600, 600)), {}, false, false, false, true);
    EXPECT_EQ (bounds, handed);

    // A finished drag must not leave the constrainer in its dragging state: the same 750 by 600
    // client is still left alone after resizeEnd.
    constrainer.resizeStart();
    constrainer.resizeEnd();
    constrainer.checkBounds (bounds, handed, {}, false, false, false, true);
    EXPECT_EQ (bounds, handed);
}

TEST (WindowGeometry, AnUnsquareClientSettlesWithTheSideThatMovedLeading)
{
    struct Case
    {
        const char* name;
        Rectangle<int> client;
        Rectangle<int> expected;
    };
    const Rectangle<int> lastSquare { 100, 100, 600, 600 };
    // If one side differs from 600, that side decides, even when it is the shorter: 600 by 500
    // settles at 500. If both differ, the larger decides: 518 by 399 gives 518. The result is held
    // to at least 128, and the top left corner stays where the client has it.
    const Case cases[] = {
        { "the frame's right edge wider", { 100, 100, 750, 600 }, { 100, 100, 750, 750 } },
        { "the frame's bottom edge taller", { 100, 100, 600, 731 }, { 100, 100, 731, 731 } },
        { "a corner in, more across than down", { 100, 100, 518, 399 }, { 100, 100, 518, 518 } },
        { "the left edge dragged out", { 40, 100, 660, 600 }, { 40, 100, 660, 660 } },
        { "the top edge dragged in", { 100, 200, 600, 500 }, { 100, 200, 500, 500 } },
        { "shrunk to almost nothing", { 100, 100, 20, 1 }, { 100, 100, 128, 128 } },
        { "moved and resized at once", { 300, 50, 900, 700 }, { 300, 50, 900, 900 } },
    };

    // No resizeStart here: settling takes the last square as an argument and works outside a drag.
    ClientSquareConstrainer constrainer ([]
                                         { return windowsFrame; });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (constrainer.settledClientBounds (c.client, lastSquare), c.expected);
    }
}
