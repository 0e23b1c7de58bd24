/*
 * Paints the installer's screen, its panels and its end state into images and measures whether
 * text and graphics stand out enough from what lies behind them. A table row names a view and a
 * region; the region's pixels give a background and an ink, whose contrast ratio is held against
 * the limit for the row's kind. The test runs once per palette. The palette and the URL handler
 * are shared state, so the fixture sets them before painting and resets them afterwards.
 */
#include "../TestSupport.h"
#include "installer/MainComponent.h"
#include "platform/UrlLauncher.h"
#include "theme/Palette.h"

#include <gtest/gtest.h>

#include <map>

using namespace TestSupport;

namespace
{
// The relative luminance and the contrast ratio of two colours, as the
// accessibility guidelines define them.
double luminance (juce::Colour c)
{
    // Undoes the sRGB encoding of one channel. Dark values lie on a straight segment: 10 gives
    // 0.0392, which is under the threshold, and so 0.0392 / 12.92, about 0.003. Brighter ones
    // follow the power curve.
    const auto channel = [] (juce::uint8 v)
    {
        const auto s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };

    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

// The order of the arguments doesn't matter, as the lighter colour is the one divided by the
// darker. Equal colours give 1, black and white 1.05 / 0.05 = 21.
double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

// In a region where an ink lies on one background: the background is the
// region's most frequent colour, the ink the pixel that stands out most from
// it (the core of a glyph, an icon's stroke, the other side of an edge).
struct Pair
{
    juce::Colour ink, background;
    double ratio;
};

// Counts the exact colours in the area, then compares each with the commonest. The area must hold
// at least one pixel, because the commonest entry is dereferenced, and the background must
// outnumber any single ink colour to be taken as the base.
Pair measure (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    const auto most = std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b)
                                        { return a.second < b.second; });
    const juce::Colour background (most->first);
    // A region of one flat colour keeps this start value, 1:1, and so falls short of either limit.
    Pair pair { background, background, 1.0 };

    for (auto& [argb, count] : counts)
        if (const auto ratio = contrast (juce::Colour (argb), background); ratio > pair.ratio)
            pair = { juce::Colour (argb), background, ratio };

    return pair;
}

// Answers no to both questions, so that the real mouse pointer can't change the colours being
// measured.
class Screen900 : public MainComponent
{
public:
    using MainComponent::MainComponent;

protected:
    bool isButtonHovered (const juce::Button&) const override { return false; }
    bool isButtonPressed (const juce::Button&) const override { return false; }
};

enum class Kind
{
    text, // 4.5:1
    graphic // fills, boundaries and icons: 3:1
};

struct Row
{
    const char* view; // the screen, a panel open, or the end state
    const char* element;
    float x, y, w, h; // in units of the 900-pixel screen
    Kind kind;
    bool shortInProductPalette; // the product's own look, which stays the default
};

// Every (ink, background) pair the screen and the panels show.
const Row rows[] = {
    { "screen", "product name", 4, 8, 60, 8, Kind::text, false },
    { "screen", "version line", 4, 16.5f, 40, 3.5f, Kind::text, true },
    { "screen", "TOLLVANDERWICK", 75, 1.3f, 21, 3, Kind::text, true },
    { "screen", "installer version", 75, 4.5f, 10, 2, Kind::text, true },
    { "screen", "FORMATS heading", 4, 22, 20, 4.3f, Kind::text, false },
    { "screen", "SELECT ALL on its fill", 77.5f, 22.5f, 18, 4, Kind::text, false },
    { "screen", "VST3 row text on blue", 15.5f, 31.5f, 20, 7, Kind::text, false },
    { "screen", "CLAP row text on grey (NOT INSTALLED)", 62.5f, 31.5f, 25, 7, Kind::text, true },
    { "screen", "AAX row text on orange", 15.5f, 43.5f, 20, 7, Kind::text, false },
    { "screen", "grey row fill against the background", 94, 33, 4, 4, Kind::graphic, true },
    { "screen", "CLAP icon on grey", 52, 31, 8, 8, Kind::graphic, true },
    { "screen", "EULA label on its fill", 6, 74.5f, 12, 3, Kind::text, true },
    { "screen", "button fill against the background", 3, 75, 2, 2, Kind::graphic, true },
    { "screen", "INSTALL icon on its fill", 88, 75, 6, 4.5f, Kind::graphic, true },
    { "screen", "INSTALL word on its fill", 86.5f, 80.5f, 9, 2.5f, Kind::text, true },
    { "screen", "help line", 4, 90, 92, 3, Kind::text, true },
    { "screen", "resize corner dots", 97.6f, 97.6f, 1.6f, 1.6f, Kind::graphic, true },
    { "screen", "top bar", 40, 0, 20, 2, Kind::graphic, false },
    { "after a pass", "SUCCESS!", 20, 57, 60, 8, Kind::text, false },
    { "after a pass", "result line", 20, 33, 60, 4, Kind::text, false },
    { "after a pass", "success icon", 16, 40, 68, 14, Kind::graphic, false },
    { "SETTINGS", "title", 4, 2, 30, 5, Kind::text, false },
    { "SETTINGS", "close X", 90, 3.5f, 4, 4, Kind::graphic, true },
    { "SETTINGS", "row label", 4, 16.5f, 12, 4, Kind::text, false },
    { "SETTINGS", "folder text in its field", 22.5f, 16.5f, 30, 4, Kind::text, false },
    { "SETTINGS", "field outline against the background", 40, 15.4f, 4, 1.1f, Kind::graphic, true },
    { "SETTINGS", "BROWSE on its fill", 81, 17, 14, 3, Kind::text, true },
    { "SETTINGS", "explanation", 4, 50, 92, 8, Kind::text, true },
    { "EULA", "licence text", 4, 12, 92, 20, Kind::text, false },
    { "SUPPORT", "DISCORD icon on its fill", 12, 17, 6, 6, Kind::graphic, true },
    { "SUPPORT", "DISCORD text", 22, 15, 70, 10, Kind::text, false },
    { "SUPPORT", "about text", 10, 65, 80, 20, Kind::text, false },
    { "CHANGES", "release notes", 4, 12, 92, 30, Kind::text, false },
};

class Contrast : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        juce::Typeface::clearTypefaceCache();
        Palette::useHighContrast (GetParam());
        UrlLauncher::setHandler ([] (const juce::URL&) {});
    }

    void TearDown() override
    {
        // GoogleTest runs this after a failed or skipped test as well, so the next test finds the
        // product's palette again.
        Palette::useHighContrast (false);
        UrlLauncher::setHandler (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    // The view painted at 900 pixels: VST3 installed in this version, AAX in an
    // older one, CLAP not at all; nothing hovered.
    juce::Image paintView (const juce::String& view)
    {
        FreshHome home;
        // The files go in place before the model and the screen are created, so that they are
        // there to be found. The home is declared first and so outlives the screen.
        placePeFixture ("version_4_2_0_0.dll", home.home.getChildFile (".vst3").getChildFile (versionFilePath (PluginFormat::VST3)));
        placePeFixture ("version_4_1_0_0.dll", home.home.getChildFile (".aax").getChildFile (versionFilePath (PluginFormat::AAX)));

        Screen900 screen (home.model());
        screen.setSize (900, 900);

        if (view == "after a pass")
        {
            screen.buttonClicked (screen.findButton ("VST3")); // deselected: the pass installs nothing, and succeeds
            screen.buttonClicked (screen.findButton ("AAX"));
            screen.installSelectedFormats();
        }
        else if (view != "screen")
        {
            // A panel's view name is also the name of the button that opens it.
            screen.buttonClicked (screen.findButton (view));
        }

        // This format has no alpha channel: pixels read back are opaque, with translucent ink
        // already mixed into what lies under it, as the ratio needs.
        juce::Image image (juce::Image::RGB, 900, 900, true);
        juce::Graphics g (image);
        screen.paintEntireComponent (g, false);
        return image;
    }
};
} // namespace

// The table is printed for both palettes; the product's palette keeps the
// pairs that fall short (marked), the high-contrast one has none.
TEST_P (Contrast, EveryInkReachesItsRatioInTheHighContrastPalette)
{
    if (! isDemoProduct())
        GTEST_SKIP() << "the fixtures' versions and the regions are the demo product's";

    const bool highContrast = GetParam();
    std::map<juce::String, juce::Image> views;
    juce::String table;
    table << (highContrast ? "high-contrast palette" : "product palette") << " at 900 px\n";

    for (const auto& row : rows)
    {
        // Rows share views, so each view is painted at its first use and kept for the rest of the
        // table.
        if (views.count (row.view) == 0)
            views[row.view] = paintView (row.view);

        // A hundredth of the screen is 9 pixels: the product name's 4, 8, 60, 8 becomes 36, 72,
        // 540, 72.
        const auto area = juce::Rectangle<float> (row.x, row.y, row.w, row.h) * 9.0f;
        const auto pair = measure (views[row.view], area.toNearestInt());
        const auto needed = row.kind == Kind::text ? 4.5 : 3.0;
        // Compares the unrounded ratio: 4.496 would print as 4.50 and still be marked SHORT
        // against 4.5.
        const auto reaches = pair.ratio >= needed;

        table << juce::String (row.view).paddedRight (' ', 13) << juce::String (row.element).paddedRight (' ', 40)
              << "#" << pair.ink.toDisplayString (false) << " on #" << pair.background.toDisplayString (false) << "  "
              << juce::String (pair.ratio, 2).paddedLeft (' ', 5) << ":1 (needs " << juce::String (needed, 1) << ")  "
              << (reaches ? "ok" : "SHORT") << (! highContrast && row.shortInProductPalette ? " (expected: the product's look)" : "") << "\n";

        SCOPED_TRACE (row.element);

        // The flag is checked both ways: a marked row must fall short in the product palette, so
        // the mark can't outlive its reason. EXPECT lets the loop go on after a failure, so the
        // table is still printed whole.
        if (highContrast || ! row.shortInProductPalette)
            EXPECT_GE (pair.ratio, needed);
        else
            EXPECT_LT (pair.ratio, needed) << "now reaches its ratio: unmark it";
    }

    std::printf ("%s\n", table.toRawUTF8());
}

// The parameter is the high-contrast switch; the returned word ends the test's full name in place
// of an index.
INSTANTIATE_TEST_SUITE_P (BothPalettes, Contrast, ::testing::Values (false, true), [] (const ::testing::TestParamInfo<bool>& palette)
                          { return palette.param ? "HighContrast" : "Product"; });
