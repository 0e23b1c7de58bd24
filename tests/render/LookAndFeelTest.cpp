/*
 * Draws menus, a combo box and text with the custom look and feel into images in memory, then
 * reads pixels, fonts and colours back and compares them with the palette. Two colour helpers do
 * the pixel work: one measures how far two colours are apart, the other counts the pixels of an
 * area that are near a colour. The tests at the end turn to the embedded typeface: drawing with it
 * must leave the font folder untouched, and its glyphs must equal those of JUCE's own reader.
 */
#include "../TestSupport.h"
#include "BinaryData.h"
#include "RenderSupport.h"
#include "platform/EmbeddedTypeface.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/Palette.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
// The largest difference in red, green or blue; alpha plays no part. (10, 20, 30) against (12, 20,
// 25) gives 5, so one channel far off is enough to tell two colours apart.
int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
}

// The right and bottom edges are excluded, so { 0, 0, 300, 40 } covers rows 0 to 39, and a pixel
// exactly at the tolerance still counts.
int countLike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;

    return count;
}

class LookAndFeel : public RenderSupport::WithCustomLookAndFeel
{
};

TEST_F (LookAndFeel, ColoursOfTheFrameworksComponents)
{
    // The cast picks the overload that takes alpha as a byte, where 0x80 is 128 of 255, about
    // half.
    const auto halfGreen = Palette::accentGreen.withAlpha ((juce::uint8) 0x80);
    const std::pair<int, juce::Colour> colours[] = {
        { juce::PopupMenu::backgroundColourId, Palette::background },
        { juce::PopupMenu::highlightedBackgroundColourId, halfGreen },
        { juce::PopupMenu::textColourId, Palette::textLight },
        { juce::PopupMenu::highlightedTextColourId, Palette::textLight },
        { juce::AlertWindow::backgroundColourId, Palette::background },
        { juce::AlertWindow::textColourId, Palette::textMuted },
        { juce::PropertyComponent::labelTextColourId, halfGreen },
        { juce::ScrollBar::thumbColourId, Palette::textMuted },
        { juce::ResizableWindow::backgroundColourId, Palette::background },
        { juce::TextEditor::backgroundColourId, Palette::background },
        { juce::ListBox::backgroundColourId, Palette::background },
        { juce::TextButton::buttonColourId, Palette::background },
        { juce::Label::textColourId, Palette::textLight },
    };

    // ARGB values are compared, so a wrong alpha fails too; the id is printed in hex to tell which
    // entry failed.
    for (const auto& [id, colour] : colours)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), colour.getARGB()) << juce::String::toHexString (id);
}

TEST_F (LookAndFeel, EveryFontAskedForGetsTheEmbeddedRegularTypeface)
{
    // Without this check a missing typeface would pass below, as two null pointers compare equal.
    ASSERT_NE (lookAndFeel.regularTypeface, nullptr);

    for (const auto& font : { juce::Font (12.0f, juce::Font::bold),
                              juce::Font (12.0f, juce::Font::italic | juce::Font::bold),
                              juce::Font ("Some Other Family", 40.0f, juce::Font::plain) })
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (font).get(), lookAndFeel.regularTypeface.get());

    const auto menuFont = lookAndFeel.getPopupMenuFont();
    EXPECT_FLOAT_EQ (menuFont.getHeight(), 30.0f);
    EXPECT_EQ (menuFont.getStyleFlags(), juce::Font::plain);
    EXPECT_FLOAT_EQ (menuFont.getHorizontalScale(), 1.0f);
    EXPECT_FLOAT_EQ (menuFont.getExtraKerningFactor(), 0.1f);
    EXPECT_EQ (menuFont.getTypefacePtr().get(), lookAndFeel.regularTypeface.get());
}

TEST_F (LookAndFeel, MenuItemsAreLightTextOnDarkAndHighlightedOnHalfGreen)
{
    juce::Image image (juce::Image::RGB, 300, 80, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuBackground (g, 300, 80);
        // The flags are separator, active, highlighted, ticked and submenu, in that order; the two
        // calls differ in the highlight, the row and the text.
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 300, 40 }, false, true, false, false, false, "Copy", {}, nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { 0, 40, 300, 40 }, false, true, true, false, false, "Paste", {}, nullptr, nullptr);
    }

    const auto highlight = Palette::background.overlaidWith (Palette::accentGreen.withAlpha ((juce::uint8) 0x80));

    EXPECT_LE (distance (image.getPixelAt (290, 5), Palette::background), 1);
    EXPECT_LE (distance (image.getPixelAt (290, 60), highlight), 2);
    EXPECT_GT (countLike (image, { 0, 0, 300, 40 }, Palette::textLight, 12), 20) << "the plain item's text";
    EXPECT_GT (countLike (image, { 0, 40, 300, 40 }, Palette::textLight, 12), 20) << "the highlighted item's text";
    EXPECT_EQ (countLike (image, { 0, 0, 300, 40 }, highlight, 2), 0);

    // 30-pixel text with extra spacing: "Copy" is clearly wider than at the framework's default font.
    int right = 0;

    // Columns one pixel wide are scanned from left to right, so the last assignment leaves the
    // text's right edge. The wide tolerance of 60 takes in the blended edges of the letters.
    for (int x = 0; x < 300; ++x)
        if (countLike (image, { x, 0, 1, 40 }, Palette::textLight, 60) > 0)
            right = x;

    EXPECT_GT (right, 60);
}

TEST_F (LookAndFeel, ComboBoxIsAnInkPillWithCentredTextAndNoArrow)
{
    juce::ComboBox box;
    box.setBounds (0, 0, 200, 40);
    box.addItem ("AB", 1);
    box.setSelectedId (1, juce::dontSendNotification);

    juce::Image image (juce::Image::RGB, 200, 40, true);
    {
        juce::Graphics g (image);
        g.fillAll (Palette::background);
        box.paintEntireComponent (g, true);
    }

    EXPECT_LE (distance (image.getPixelAt (20, 20), Palette::iconInk), 1);
    EXPECT_LE (distance (image.getPixelAt (190, 20), Palette::iconInk), 1) << "no arrow at the right";
    EXPECT_LE (distance (image.getPixelAt (1, 1), Palette::background), 1) << "rounded ends";
    EXPECT_LE (distance (image.getPixelAt (199, 39), Palette::background), 1);
    EXPECT_EQ (countLike (image, { 150, 0, 50, 40 }, Palette::textLight, 60), 0);

    // The label spans the box, with a font 0.7 of its height, centred.
    juce::Label* label = nullptr;

    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;

    ASSERT_NE (label, nullptr);
    // 38 is the box's 40 less a pixel above and below. The full width of 200, with no room kept
    // for an arrow, is what puts centred text in the middle of the box.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 200, 38));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 28.0f);
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->getText(), "AB");

    // Only the text departs from the ink, around the middle.
    int textLeft = 200, textRight = 0;

    for (int x = 25; x < 175; ++x)
    {
        // The column holds 30 pixels, from y 5 to 34; fewer than 30 near the ink means that a
        // letter crosses it.
        if (countLike (image, { x, 5, 1, 30 }, Palette::iconInk, 30) < 30)
        {
            textLeft = juce::jmin (textLeft, x);
            textRight = x;
        }
    }

    // Needed before the midpoint is taken: with no text found, 200 and 0 would average to exactly
    // 100 and pass.
    ASSERT_LT (textLeft, textRight);
    EXPECT_NEAR ((textLeft + textRight) / 2, 100, 6);
}

// Start-up must not grow with the user's fonts: drawing with the look and feel
// never opens the folders JUCE would scan. JUCE scans once per process, and
// every test runs in a process of its own, so nothing earlier hides a scan.
TEST (EmbeddedTypeface, DrawingTextNeverOpensTheSystemsFontFolders)
{
    const TestSupport::TemporaryFolder temp;
    const auto fonts = temp.get().getChildFile ("fonts");
    ASSERT_TRUE (fonts.createDirectory());
    ASSERT_TRUE (fonts.getChildFile ("Installed.otf").replaceWithData (BinaryData::SFProRoundedSemibold_otf, (size_t) BinaryData::SFProRoundedSemibold_otfSize));
    setenv ("JUCE_FONT_PATH", fonts.getFullPathName().toRawUTF8(), 1);

    // Non-blocking, so that the read at the end returns at once when no event is waiting.
    const auto watch = inotify_init1 (IN_NONBLOCK);
    ASSERT_GE (watch, 0);
    // Added after the font is written, so the test's own file access is not recorded.
    ASSERT_GE (inotify_add_watch (watch, fonts.getFullPathName().toRawUTF8(), IN_OPEN | IN_ACCESS), 0);

    {
        CustomLookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        // A typeface cached earlier could let the text be drawn without a fresh lookup.
        juce::Typeface::clearTypefaceCache();

        juce::Image image (juce::Image::RGB, 200, 40, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font ("Some Other Family", 20.0f, juce::Font::bold));
        g.drawText ("INSTALL \u00e9", 0, 0, 200, 40, juce::Justification::centred);
        // Proves that text was drawn; with nothing drawn, an untouched folder would mean nothing.
        EXPECT_GT (countLike (image, { 0, 0, 200, 40 }, juce::Colours::black, 60), 20);

        // The default must be reset while lookAndFeel is still alive, since JUCE does not own the
        // object it was given.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    char events[4096];
    // Queued events give a positive byte count; with none, the non-blocking read returns -1.
    const auto got = read (watch, events, sizeof (events));
    close (watch);
    unsetenv ("JUCE_FONT_PATH");
    EXPECT_LT (got, 1) << "the font folder was listed or a font in it opened";
}

// The embedded typeface is read as JUCE's own reader reads the same font:
// the same name, metrics, advances, kerning and outlines.
TEST (EmbeddedTypeface, GlyphsAsJucesReaderGivesThem)
{
    const auto* data = BinaryData::SFProRoundedRegular_otf;
    const auto size = (size_t) BinaryData::SFProRoundedRegular_otfSize;
    const auto ours = createEmbeddedTypeface (data, size);
    const auto juces = juce::Typeface::createSystemTypefaceFor (data, size);
    ASSERT_NE (ours, nullptr);
    ASSERT_NE (juces, nullptr);

    EXPECT_EQ (ours->getName(), juces->getName());
    EXPECT_EQ (ours->getStyle(), juces->getStyle());
    EXPECT_FLOAT_EQ (ours->getAscent(), juces->getAscent());
    EXPECT_FLOAT_EQ (ours->getDescent(), juces->getDescent());

    // Has pairs that fonts commonly kern, such as AV, To and Wa, the letters of a common ligature,
    // and characters outside ASCII.
    const juce::String text ("AVATAR To, Wa. fi %&@ \u00c9\u00df 0123456789");
    juce::Array<int> ourGlyphs, juceGlyphs;
    juce::Array<float> ourOffsets, juceOffsets;
    ours->getGlyphPositions (text, ourGlyphs, ourOffsets);
    juces->getGlyphPositions (text, juceGlyphs, juceOffsets);
    ASSERT_EQ (ourGlyphs, juceGlyphs);
    // The loop below indexes both arrays by the size of ours, so the sizes have to agree first.
    ASSERT_EQ (ourOffsets.size(), juceOffsets.size());

    for (int i = 0; i < ourOffsets.size(); ++i)
        EXPECT_FLOAT_EQ (ourOffsets[i], juceOffsets[i]) << "after glyph " << i;

    for (auto glyph : ourGlyphs)
    {
        juce::Path ourPath, jucePath;
        EXPECT_TRUE (ours->getOutlineForGlyph (glyph, ourPath));
        EXPECT_TRUE (juces->getOutlineForGlyph (glyph, jucePath));
        EXPECT_EQ (ourPath.toString(), jucePath.toString()) << "glyph " << glyph;
    }

    EXPECT_EQ (createEmbeddedTypeface ("not a font", 10), nullptr);
}
} // namespace
