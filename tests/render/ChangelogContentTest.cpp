/*
 * Checks how lines of release notes are placed, wrapped and painted at a given width and unit
 * size. A test builds a vector of lines, constructs a ChangelogContent from it and calls
 * layoutLines, and only then reads the layout, the size or the plain text, or paints. Expected
 * text heights come from laying the same styled text out again, so they follow the typeface
 * instead of resting on fixed pixel values.
 */
#include "RenderSupport.h"
#include "panels/ChangelogStyle.h"
#include "panels/FallbackGlyphs.h"
#include "panels/panel_changelog.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

namespace
{
// Layout measures with the program's own typeface, as the panel does.
class ChangelogLayout : public RenderSupport::WithCustomLookAndFeel
{
protected:
    // Lays the text out afresh and returns its height after wrapping, which equals the content's
    // own only under the same typeface.
    static float measure (const juce::AttributedString& text, float width)
    {
        juce::TextLayout layout;
        layout.createLayout (text, width);
        return layout.getHeight();
    }
};

// With no items just the margins remain, one unit above and one below: 2 * 6.0 = 12 pixels.
TEST_F (ChangelogLayout, EmptyTextIsTwoUnitsHigh)
{
    const std::vector<ChangelogLine> lines;
    panel_changelog::ChangelogContent content (lines);
    content.layoutLines (552, 6.0f);

    EXPECT_TRUE (content.getLayout().empty());
    EXPECT_EQ (content.getWidth(), 552);
    EXPECT_EQ (content.getHeight(), 12);
}

TEST_F (ChangelogLayout, ItemsFollowEachOtherByMeasuredHeightAndTheirSpacing)
{
    const float u = 6.0f;
    const int width = 300;
    const std::vector<ChangelogLine> lines {
        { LineKind::Bullet, "A first item long enough to wrap onto a second line at this narrow width of the view" },
        { LineKind::Bullet, "**Fix:** second" },
        { LineKind::Heading2, "v1.0" },
        { LineKind::Spacer, {} },
        { LineKind::Paragraph, "closing words" },
    };

    panel_changelog::ChangelogContent content (lines);
    content.layoutLines (width, u);
    const auto& layout = content.getLayout();
    // Stops the test on a mismatch, because the checks below index up to layout[4]. The spacer has
    // an entry too.
    ASSERT_EQ (layout.size(), lines.size());

    // Each line is measured at the width left of its indent and one unit of margin.
    for (const auto& line : layout)
    {
        if (line.kind != LineKind::Spacer)
        {
            EXPECT_FLOAT_EQ (line.height, measure (line.styledText, (float) width - line.indent - u));
        }
    }

    // The width a bullet's text gets is 300 - 24 of indent - 6 of margin = 270 pixels. One and a
    // half times this height lies between one line and two, so passing it proves that the first
    // item wrapped.
    const auto singleLine = measure (layout[1].styledText, (float) width - 4.0f * u - u);
    EXPECT_GT (layout[0].height, 1.5f * singleLine) << "the long item wraps";

    EXPECT_FLOAT_EQ (layout[0].top, u);
    EXPECT_FLOAT_EQ (layout[0].indent, 4.0f * u);
    EXPECT_FLOAT_EQ (layout[1].top - layout[0].top, layout[0].height + 0.3f * u);
    // The heading adds a full unit above itself to the 0.3 that follows the bullet: the two gaps
    // add up to 7.8 pixels, where taking the larger would give 6.
    EXPECT_FLOAT_EQ (layout[2].top, layout[1].top + layout[1].height + 0.3f * u + 1.0f * u);
    EXPECT_FLOAT_EQ (layout[2].indent, 0.0f);
    EXPECT_FLOAT_EQ (layout[3].top, layout[2].top + layout[2].height + 0.5f * u);
    EXPECT_FLOAT_EQ (layout[3].height, 1.5f * u);
    EXPECT_FLOAT_EQ (layout[4].top, layout[3].top + 1.5f * u);
    // Positions stay fractional and only the total is rounded. Below the last text come the
    // paragraph's 0.3 unit and the bottom margin of one, 7.8 pixels.
    EXPECT_EQ (content.getHeight(), juce::roundToInt (layout[4].top + layout[4].height + 0.3f * u + u));

    // The heading's text is one bold run: "**" would not change a heading anyway.
    EXPECT_EQ (layout[1].styledText.getNumAttributes(), 2);
    EXPECT_EQ (layout[1].styledText.getText(), "Fix: second");
}

// A word no line can hold (a long address, CJK text without spaces) is broken
// where the line ends: every laid-out line fits the width, nothing is lost,
// and words that fit are left whole.
TEST_F (ChangelogLayout, AWordLongerThanTheLineIsBrokenWhereTheLineEnds)
{
    const float u = 6.0f;
    const int width = 300;
    const auto longAddress = "https://www.example.com/downloads/" + juce::String::repeatedString ("segment-", 12) + "end";
    const juce::String cjk (juce::CharPointer_UTF8 ("\xe9\x9f\xb3\xe6\xa5\xbd"));

    struct Case
    {
        const char* label;
        LineKind kind;
        juce::String text;
        int minimumLines;
    };

    const Case cases[] = {
        { "an address after words", LineKind::Paragraph, "See " + longAddress + " for the files", 3 },
        { "an address alone in an item", LineKind::Bullet, longAddress, 3 },
        { "a bold run of one word", LineKind::Bullet, "**" + juce::String::repeatedString ("x", 120) + "**", 2 },
        { "CJK text without spaces", LineKind::Paragraph, juce::String::repeatedString (cjk, 40), 2 },
        { "words that fit", LineKind::Paragraph, "short words wrap as they always did at this width of the view", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const std::vector<ChangelogLine> lines { { c.kind, c.text } };
        panel_changelog::ChangelogContent content (lines);
        content.layoutLines (width, u);
        const auto& line = content.getLayout().front();
        const auto available = (float) width - line.indent - u;

        juce::TextLayout layout;
        layout.createLayout (line.styledText, available);
        EXPECT_GE (layout.getNumLines(), c.minimumLines);

        for (int i = 0; i < layout.getNumLines(); ++i)
        {
            const auto bounds = layout.getLine (i).getLineBoundsX();
            EXPECT_LE (bounds.getEnd(), available + 0.5f) << "line " << i << " runs past the right edge";
        }

        // The expected text is the source without its asterisks, with the bullet sign in front for
        // an item. It holds no line break, so a break put inside a long word must not reach the
        // plain text.
        const auto bullet = c.kind == LineKind::Bullet ? juce::String::charToString ((juce::juce_wchar) 0x2022) + " " : juce::String();
        EXPECT_EQ (content.getPlainText(), bullet + c.text.removeCharacters ("*")) << "the screen reader hears the text whole";
    }

    // Words that fit are never cut: the layout's own wrapping places them.
    const std::vector<ChangelogLine> fits { { LineKind::Paragraph, "short words wrap as they always did at this width of the view" } };
    // The same text needed at least two lines at this width above, so it does wrap; a newline in
    // the styled text would mean that it was broken by hand.
    panel_changelog::ChangelogContent content (fits);
    content.layoutLines (width, u);
    EXPECT_FALSE (content.getLayout().front().styledText.getText().containsChar ('\n'));
}

// Each character of the release notes that the embedded typeface lacks is drawn
// from the fallback glyphs, with ink of its own, never as the typeface's box.
TEST_F (ChangelogLayout, CharactersTheTypefaceLacksAreDrawnFromTheFallback)
{
    const auto notes = juce::String::fromUTF8 (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
    juce::String beyond;

    // Each character is collected once, in order of first appearance; getAndAdvance moves the
    // pointer, so the loop header has no step.
    for (auto p = notes.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); FallbackGlyphs::covers (c) && ! beyond.containsChar (c))
            beyond += juce::String::charToString (c);

    // Without this the loop below would run over nothing and pass without checking anything.
    if (beyond.isEmpty())
        GTEST_SKIP() << "this product's release notes hold no character beyond the embedded typeface";

    // One character drawn as a line of the notes draws it, into a small image.
    const auto draw = [] (juce::juce_wchar c)
    {
        const std::vector<ChangelogLine> lines { { LineKind::Paragraph, juce::String::charToString (c) } };
        panel_changelog::ChangelogContent content (lines);
        content.layoutLines (120, 6.0f);
        // The image starts fully transparent, so alpha alone tells ink from background. Its height
        // comes from the layout, which must therefore be done first.
        juce::Image image (juce::Image::ARGB, 120, content.getHeight(), true);
        juce::Graphics g (image);
        content.paint (g);
        return image;
    };
    const auto digest = [] (const juce::Image& image)
    {
        juce::String pixels;
        int ink = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // Faint edge pixels count as ink but not as part of the shape: an alpha of 100
                // raises the count and still writes a dot.
                const auto alpha = image.getPixelAt (x, y).getAlpha();
                ink += alpha > 0 ? 1 : 0;
                pixels << (alpha > 127 ? "#" : ".");
            }

        return std::make_pair (ink, pixels);
    };

    // A private-use character no font here has: the embedded typeface's box.
    const auto box = digest (draw (0xe000));

    for (auto p = beyond.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        SCOPED_TRACE (juce::String::toHexString ((int) c).toStdString());
        const auto drawn = digest (draw (c));
        // A blank drawing could also differ from the box, so ink is checked on its own.
        EXPECT_GT (drawn.first, 0) << "no ink";
        EXPECT_NE (drawn.second, box.second) << "drawn as the box";
    }
}

TEST_F (ChangelogLayout, ANewLayoutReplacesTheOldOne)
{
    const std::vector<ChangelogLine> lines { { LineKind::Paragraph, "some words that wrap when the width is small enough" } };
    panel_changelog::ChangelogContent content (lines);

    content.layoutLines (120, 6.0f);
    const auto narrow = content.getLayout().front().height;
    content.layoutLines (552, 6.0f);

    // Appending would leave two entries, with the narrow one still in front.
    ASSERT_EQ (content.getLayout().size(), 1u);
    EXPECT_LT (content.getLayout().front().height, narrow);
    EXPECT_EQ (content.getWidth(), 552);
}
} // namespace
