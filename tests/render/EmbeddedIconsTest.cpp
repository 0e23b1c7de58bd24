#include "resources/EmbeddedResources.h"
#include "theme/IconLoader.h"

#include <BinaryData.h>
#include <FixtureIconShapes.h>
#include <IconShapes.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
// The embedded icons, parsed and painted as drawables the way the screen shows them.
struct IconCase
{
    const char* name;
    const char* data;
    int size;
    const char* viewBox;
};

const IconCase iconCases[] = {
    { "icon_aax", BinaryData::icon_aax_svg, BinaryData::icon_aax_svgSize, "0 0 32 32" },
    { "icon_auv2", BinaryData::icon_auv2_svg, BinaryData::icon_auv2_svgSize, "0 0 32 32" },
    { "icon_auv3", BinaryData::icon_auv3_svg, BinaryData::icon_auv3_svgSize, "0 0 32 32" },
    { "icon_clap", BinaryData::icon_clap_svg, BinaryData::icon_clap_svgSize, "0 0 32 32" },
    { "icon_discord", BinaryData::icon_discord_svg, BinaryData::icon_discord_svgSize, "0 0 256 256" },
    { "icon_eula", BinaryData::icon_eula_svg, BinaryData::icon_eula_svgSize, "0 0 256 256" },
    { "icon_help", BinaryData::icon_help_svg, BinaryData::icon_help_svgSize, "0 0 256 256" },
    { "icon_install", BinaryData::icon_install_svg, BinaryData::icon_install_svgSize, "0 0 256 256" },
    { "icon_lv2", BinaryData::icon_lv2_svg, BinaryData::icon_lv2_svgSize, "0 0 32 32" },
    { "icon_mail", BinaryData::icon_mail_svg, BinaryData::icon_mail_svgSize, "0 0 256 256" },
    { "icon_manual", BinaryData::icon_manual_svg, BinaryData::icon_manual_svgSize, "0 0 256 256" },
    { "icon_success", BinaryData::icon_success_svg, BinaryData::icon_success_svgSize, "0 0 256 256" },
    { "icon_vst3", BinaryData::icon_vst3_svg, BinaryData::icon_vst3_svgSize, "0 0 32 32" },
    { "icon_warning", BinaryData::icon_warning_svg, BinaryData::icon_warning_svgSize, "0 0 256 256" },
    { "icon_web", BinaryData::icon_web_svg, BinaryData::icon_web_svgSize, "0 0 256 256" },
    { "icon_changelog", BinaryData::icon_changelog_svg, BinaryData::icon_changelog_svgSize, "0 0 256 256" },
    { "logo_quillfen", BinaryData::logo_quillfen_svg, BinaryData::logo_quillfen_svgSize, "0 0 1000 131" },
};

void PrintTo (const IconCase& c, std::ostream* os) { *os << c.name; }

/** The drawable's view box painted into a transparent image the given number of pixels wide. */
juce::Image paint (juce::Drawable& drawable, const juce::String& viewBox, int width)
{
    const auto box = juce::StringArray::fromTokens (viewBox, " ", {});
    const juce::Rectangle<float> area (0, 0, box[2].getFloatValue(), box[3].getFloatValue());
    juce::Image image (juce::Image::ARGB, width, juce::roundToInt ((float) width * area.getHeight() / area.getWidth()), true);
    juce::Graphics g (image);
    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (area, image.getBounds().toFloat());
    drawable.draw (g, 1.0f, fit);
    return image;
}

class ResourcesIconTest : public ::testing::TestWithParam<IconCase>
{
};

TEST_P (ResourcesIconTest, ParsesWithJuceAndDrawsOnlyInTheRecolouredInk)
{
    const auto& c = GetParam();
    const auto xml = juce::parseXML (juce::String::createStringFromData (c.data, c.size));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), c.viewBox);
    EXPECT_EQ (xml->getChildByName ("text"), nullptr);

    auto drawable = juce::Drawable::createFromImageData (c.data, (size_t) c.size);
    ASSERT_NE (drawable, nullptr);
    // The screen swaps opaque black for its ink colour; anything drawn in
    // another colour would survive the swap and show up wrongly.
    drawable->replaceColour (juce::Colours::black, juce::Colour (0xffff0000));
    const auto image = paint (*drawable, c.viewBox, 256);

    int inked = 0, stray = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() > 0)
            {
                inked += pixel.getAlpha() == 0xff ? 1 : 0;
                stray += (pixel.getGreen() > 8 || pixel.getBlue() > 8) ? 1 : 0;
            }

    EXPECT_GT (inked, 400);
    EXPECT_EQ (stray, 0);
}

INSTANTIATE_TEST_SUITE_P (,
                          ResourcesIconTest,
                          ::testing::ValuesIn (iconCases),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST (ResourcesIconLayoutTest, FormatIconsShowOnlyTheirVisibleLayerOverAFull32Square)
{
    for (const auto& c : iconCases)
    {
        if (juce::String (c.viewBox) != "0 0 32 32")
            continue;

        SCOPED_TRACE (c.name);
        const auto xml = juce::parseXML (juce::String::createStringFromData (c.data, c.size));
        ASSERT_NE (xml, nullptr);
        EXPECT_NE (xml->getChildByName ("style"), nullptr);

        int hiddenLayers = 0;

        for (auto* layer : xml->getChildWithTagNameIterator ("g"))
            hiddenLayers += layer->getStringAttribute ("style").contains ("display:none") ? 1 : 0;

        EXPECT_GE (hiddenLayers, 1);

        // The transparent square keeps the drawable's bounds at the whole view
        // box, so every format icon lines up the same way in its row.
        auto drawable = juce::Drawable::createFromImageData (c.data, (size_t) c.size);
        ASSERT_NE (drawable, nullptr);
        EXPECT_EQ (drawable->getDrawableBounds(), juce::Rectangle<float> (0, 0, 32, 32));

        // A hidden layer drawn by mistake would fill the corners.
        const auto image = paint (*drawable, c.viewBox, 32);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (31, 31).getAlpha(), 0);
    }
}

TEST (ResourcesIconLayoutTest, StatusDiscsCarryTheirMarkAsAHole)
{
    // Recoloured, the disc takes the colour and the mark shows what is beneath.
    struct Probe
    {
        const char* data;
        int size;
        juce::Point<int> onMark, onDisc; // in the 256 x 256 view box
    };

    const Probe probes[] = {
        { BinaryData::icon_warning_svg, BinaryData::icon_warning_svgSize, { 128, 100 }, { 60, 128 } },
        { BinaryData::icon_warning_svg, BinaryData::icon_warning_svgSize, { 128, 192 }, { 196, 128 } },
        { BinaryData::icon_success_svg, BinaryData::icon_success_svgSize, { 110, 172 }, { 128, 60 } },
    };

    for (const auto& p : probes)
    {
        auto drawable = juce::Drawable::createFromImageData (p.data, (size_t) p.size);
        ASSERT_NE (drawable, nullptr);
        drawable->replaceColour (juce::Colours::black, juce::Colours::orange);
        const auto image = paint (*drawable, "0 0 256 256", 256);
        EXPECT_EQ (image.getPixelAt (p.onMark.x, p.onMark.y).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (p.onDisc.x, p.onDisc.y), juce::Colours::orange);
    }
}
// The shapes the build made for an icon must paint exactly as JUCE's parser
// makes it from the SVG text, at the sizes the screen and panels use and at
// odd ones where every edge is antialiased, in black and recoloured.
void expectPaintsAsItsSvg (const IconShapes::Icon& icon)
{
    SCOPED_TRACE (icon.name);
    auto parsed = juce::Drawable::createFromImageData (icon.svg, (size_t) icon.svgSize);
    auto built = IconLoader::loadShapes (icon);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (built->getDrawableBounds(), parsed->getDrawableBounds());

    for (const auto ink : { juce::Colours::black, juce::Colour (0xff3a7bd5) })
    {
        parsed->replaceColour (juce::Colours::black, ink);
        built->replaceColour (juce::Colours::black, ink);

        for (const int width : { 17, 24, 40, 93, 256 })
        {
            juce::Image expected (juce::Image::ARGB, width, width, true), actual (juce::Image::ARGB, width, width, true);
            const auto area = expected.getBounds().toFloat().reduced (0.5f);
            {
                juce::Graphics g (expected);
                parsed->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
            }
            {
                juce::Graphics g (actual);
                built->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
            }

            int differing = 0, inked = 0;

            for (int y = 0; y < width; ++y)
                for (int x = 0; x < width; ++x)
                {
                    differing += expected.getPixelAt (x, y) != actual.getPixelAt (x, y) ? 1 : 0;
                    inked += expected.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
                }

            EXPECT_EQ (differing, 0) << width << " pixels wide";
            EXPECT_GT (inked, 0) << width << " pixels wide";
        }

        parsed->replaceColour (ink, juce::Colours::black);
        built->replaceColour (ink, juce::Colours::black);
    }
}

TEST (IconShapesTest, EmbeddedIconsPaintAsTheirParsedSvg)
{
    int count = 0;
    const auto* icons = IconShapes::getIcons (count);

    for (int i = 0; i < count; ++i)
        expectPaintsAsItsSvg (icons[i]);
}

// tests/fixtures/icons: what a maker's logo may hold beyond the project's own
// icons (relative and horizontal or vertical lines, implicit lines, paths closed
// by ending where they began, open ones, even-odd fills, class, style and
// inherited fills, short and translucent colours, hidden groups); and what the
// build must leave to the parser (curves, transforms, strokes, opacity).
TEST (IconShapesTest, FixturesTheBuildFollowsPaintAsTheirParsedSvg)
{
    int count = 0;
    const auto* icons = FixtureIconShapes::getIcons (count);
    juce::StringArray made;

    for (int i = 0; i < count; ++i)
    {
        made.add (icons[i].name);
        expectPaintsAsItsSvg (icons[i]);
    }

    EXPECT_EQ (made.joinIntoString (" "), "lines styles");
}

// The first frame's icons must come from the build's shapes: one the build
// could not follow would be parsed at start-up again, unseen.
TEST (IconShapesTest, CoverTheFirstFramesIcons)
{
    EXPECT_NE (IconShapes::find (BinaryData::icon_install_svg), nullptr);
    EXPECT_NE (IconShapes::find (BinaryData::logo_quillfen_svg), nullptr);

    for (int i = 0; i < PluginFormat::count; ++i)
        EXPECT_NE (IconShapes::find (EmbeddedResources::getFormatIcon (i).data), nullptr) << "format " << i;

    // An SVG the build left alone still draws, parsed from its text.
    const char svg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><circle cx=\"5\" cy=\"5\" r=\"4\"/></svg>";
    EXPECT_EQ (IconShapes::find (svg), nullptr);
    EXPECT_EQ (IconLoader::loadIcon (svg, sizeof (svg) - 1, juce::Colours::black)->getDrawableBounds(), juce::Rectangle<float> (1, 1, 8, 8));
}
} // namespace
