/*
 * Follows changelog text through its stages: parseChangelogText cuts it into ChangelogLine items,
 * appendStyledText turns emphasis markers into runs of different fonts, getLineStyle gives the
 * fonts and indent of each kind, and ChangelogContent stacks the items by measured height. The
 * parsing and emphasis rules are tables that compare a compact string made from the result with
 * the expected one. The layout tests compare positions with heights they measure themselves, so
 * they run in a fixture that sets the program's look first.
 */
#include "BinaryData.h"
#include "panels/ChangelogStyle.h"
#include "panels/panel_changelog.h"
#include "theme/CustomLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// The parser fills a vector handed to it; a fresh one for each call keeps the cases independent of
// each other.
std::vector<ChangelogLine> parse (const juce::String& text)
{
    std::vector<ChangelogLine> lines;
    parseChangelogText (text, lines);
    return lines;
}

const char* kindName (LineKind kind)
{
    // There is no default label, so compilers that check enum switches can report a kind added
    // later; until it is named here it shows as "?".
    switch (kind)
    {
        case LineKind::Heading1:
            return "H1";
        case LineKind::Heading2:
            return "H2";
        case LineKind::Heading3:
            return "H3";
        case LineKind::Paragraph:
            return "P";
        case LineKind::Bullet:
            return "B";
        case LineKind::Spacer:
            return "S";
    }
    return "?";
}

// "KIND:text" per line, joined by "|", so a table row reads like the result.
std::string describe (const std::vector<ChangelogLine>& lines)
{
    juce::StringArray parts;

    // A spacer is written as a bare "S", so text left in one would not show in the tables.
    for (const auto& line : lines)
        parts.add (juce::String (kindName (line.kind)) + (line.kind == LineKind::Spacer ? juce::String() : ":" + line.text));

    return parts.joinIntoString ("|").toStdString();
}

struct ParseCase
{
    const char* name;
    const char* text;
    const char* expected;
};

// In nearly all rows "# T" is the title line, which the parser drops. Markers are matched with
// exactly one space after them: "##  v2" loses "## " and keeps " v2". Trailing white space goes
// first, so "-    " becomes "-", which is no bullet. A line break at the end leaves one more empty
// line, hence the closing S in "H2:v1|S"; before the first entry empty lines give nothing.
const ParseCase parseCases[] = {
    { "empty text", "", "" },
    { "title only", "# Notes", "" },
    { "title only, with line breaks", "\n\n# Notes\r\n\r\n", "" },
    { "blank lines before the first entry give no spacer", "# T\n\n\n\n## v1\n", "H2:v1|S" },
    { "several blank lines give one spacer", "# T\n- a\n\n \n\t\n- b", "B:a|S|B:b" },
    { "CR LF and lone CR split lines", "# T\r\n- a\r- b\r\n", "B:a|B:b|S" },
    { "leading spaces before a bullet", "# T\n   - word", "B:word" },
    { "star bullet", "# T\n* word", "B:word" },
    { "dash directly before a word", "# T\n-word", "P:-word" },
    { "lone dash", "# T\n-", "P:-" },
    { "dash and spaces trims to a lone dash", "# T\n-    ", "P:-" },
    { "four hash signs", "# T\n#### deep", "P:#### deep" },
    { "hash directly before a word", "# T\n#tag", "P:#tag" },
    { "two spaces after ##", "# T\n##  v2", "H2: v2" },
    { "each heading level", "# T\n# one\n## two\n### three", "H1:one|H2:two|H3:three" },
    { "markers are case- and space-exact", "# T\n##\tx\n+ item", "P:##\tx|P:+ item" },
    { "trailing white space is trimmed, inner kept", "# T\n-  two  spaces \t", "B: two  spaces" },
    { "lines are never joined", "# T\nfirst\nsecond", "P:first|P:second" },
    { "literal Markdown stays paragraph text", "# T\n1. one\n> quote\n`code`\n[a](b)\n| t |", "P:1. one|P:> quote|P:`code`|P:[a](b)|P:| t |" },
    { "the first non-empty line is the title whatever its form", "- not a bullet\n- bullet", "B:bullet" },
};

// Empty on purpose: it only ties the suite to its parameter type.
class ParseTable : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (ParseTable, GivesTheLinesOfTheMarkdownSubset)
{
    EXPECT_EQ (describe (parse (GetParam().text)), GetParam().expected) << GetParam().name;
}

// GoogleTest allows only letters, digits and underscores in these names, so the index is used
// rather than the row's free text. Inserting a row renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P (Parser, ParseTable, ::testing::ValuesIn (parseCases), [] (const auto& param)
                          { return "case" + std::to_string (param.index); });

TEST (ChangelogParser, EmbeddedNotesGiveOneHeadingThirtySixBulletsAndTwoSpacers)
{
    const auto text = juce::String::createStringFromData (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
    const auto lines = parse (text);

    // 1 heading + 1 spacer + 36 bullets + 1 spacer = 39. The assertion also guards the fixed
    // indexes below, and the numbers must change along with the embedded notes.
    ASSERT_EQ (lines.size(), 39u);
    EXPECT_EQ (lines.front().kind, LineKind::Heading2);
    EXPECT_EQ (lines.front().text, "v4.2.0");
    EXPECT_EQ (lines[1].kind, LineKind::Spacer);

    for (size_t i = 2; i < 38; ++i)
    {
        EXPECT_EQ (lines[i].kind, LineKind::Bullet) << i;
        EXPECT_FALSE (lines[i].text.startsWith ("- ")) << i;
    }

    EXPECT_EQ (lines.back().kind, LineKind::Spacer);
    EXPECT_TRUE (lines.back().text.isEmpty());

    // This holds for bullets too: an entry in the notes that uses the word would fail here.
    for (const auto& line : lines)
        EXPECT_FALSE (line.text.contains ("Changelog"));
}

//==============================================================================
// Runs as "R:text", "B:text", "I:text", told apart by which of three distinct fonts they carry.
std::string describeRuns (const juce::String& text)
{
    // The three fonts differ in height as well as style, so no two of them can compare equal.
    const juce::Font regular (10.0f, juce::Font::plain), bold (11.0f, juce::Font::bold), italic (12.0f, juce::Font::italic);
    const juce::Colour colour (0xff123456);

    juce::AttributedString styled;
    appendStyledText (styled, text, regular, bold, italic, colour);

    juce::StringArray parts;

    for (int i = 0; i < styled.getNumAttributes(); ++i)
    {
        const auto& attribute = styled.getAttribute (i);
        // Attribute ranges count characters of the styled text, from which the markers that took
        // effect are already gone.
        const auto run = styled.getText().substring (attribute.range.getStart(), attribute.range.getEnd());
        const auto style = attribute.font == bold ? "B" : attribute.font == italic ? "I"
                                                      : attribute.font == regular  ? "R"
                                                                                   : "?";
        EXPECT_EQ (attribute.colour, colour);
        parts.add (juce::String (style) + ":" + run);
    }

    return parts.joinIntoString ("|").toStdString();
}

struct EmphasisCase
{
    const char* text;
    const char* expected;
};

// A marker counts only with a partner and at least one character between, so "**word" and "****"
// stay as they are. The first closing pair wins: in "***word***" the opening "**" is closed right
// after "*word", and the last "*" is left over as regular text. Nothing nests, so single stars
// inside bold text are kept. The last row has two-byte characters around the markers, to catch
// positions counted in bytes.
const EmphasisCase emphasisCases[] = {
    { "", "" },
    { "plain words", "R:plain words" },
    { "**Fix:** The filter", "B:Fix:|R: The filter" },
    { "a *word* inside", "R:a |I:word|R: inside" },
    { "**word", "R:**word" },
    { "****", "R:****" },
    { "***word***", "B:*word|R:*" },
    { "a lone * star", "R:a lone * star" },
    { "** ** empty", "B: |R: empty" },
    { "**bold *not italic* inside**", "B:bold *not italic* inside" },
    { "*a* and *b*", "I:a|R: and |I:b" },
    { "x**y", "R:x**y" },
    { "\xc3\xa9*\xc3\xa9*\xc3\xa9", "R:\xc3\xa9|I:\xc3\xa9|R:\xc3\xa9" },
};

class EmphasisTable : public ::testing::TestWithParam<EmphasisCase>
{
};

TEST_P (EmphasisTable, GivesRegularBoldAndItalicRuns)
{
    // Both strings are decoded as UTF-8, since JUCE's constructor from a plain char pointer
    // expects ASCII.
    EXPECT_EQ (describeRuns (juce::String::fromUTF8 (GetParam().text)), juce::String::fromUTF8 (GetParam().expected).toStdString())
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P (Emphasis, EmphasisTable, ::testing::ValuesIn (emphasisCases), [] (const auto& param)
                          { return "case" + std::to_string (param.index); });

TEST (ChangelogStyle, HeadingsUseBoldForDoubleMarkersAndBoldItalicForSingle)
{
    const auto style = getLineStyle (LineKind::Heading2, 6.0f);

    // With both fonts equal, "**" inside a heading changes nothing to see. Sizes scale with the
    // unit of 6: the heading is 4 * 6 = 24 high, the bullet 3 * 6 = 18, with an indent of 4 * 6 =
    // 24.
    EXPECT_EQ (style.regular, style.bold);
    EXPECT_FLOAT_EQ (style.regular.getHeight(), 24.0f);
    EXPECT_TRUE (style.regular.isBold());
    EXPECT_TRUE (style.italic.isBold() && style.italic.isItalic());

    const auto bullet = getLineStyle (LineKind::Bullet, 6.0f);
    EXPECT_FLOAT_EQ (bullet.regular.getHeight(), 18.0f);
    EXPECT_FALSE (bullet.regular.isBold() || bullet.regular.isItalic());
    EXPECT_FLOAT_EQ (bullet.indent, 24.0f);
}

//==============================================================================
// Layout measures with the program's own typeface, as the panel does.
class ChangelogLayout : public ::testing::Test
{
protected:
    // The member is fully built before this body runs, and the destructor's body resets the
    // default before the member is destroyed, so JUCE never holds a pointer to a dead look.
    ChangelogLayout() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~ChangelogLayout() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    static float measure (const juce::AttributedString& text, float width)
    {
        juce::TextLayout layout;
        // Only the width is limited; the height grows with the wrapped lines.
        layout.createLayout (text, width);
        return layout.getHeight();
    }

    CustomLookAndFeel lookAndFeel;
};

TEST_F (ChangelogLayout, EmptyTextIsTwoUnitsHigh)
{
    const std::vector<ChangelogLine> lines;
    panel_changelog::ChangelogContent content (lines);
    content.layoutLines (552, 6.0f);

    EXPECT_TRUE (content.getLayout().empty());
    EXPECT_EQ (content.getWidth(), 552);
    // One unit above and one below the items: 2 * 6 = 12.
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
    // Spacers get an entry too, so layout[i] belongs to lines[i].
    ASSERT_EQ (layout.size(), lines.size());

    // Each line is measured at the width left of its indent and one unit of margin.
    for (const auto& line : layout)
    {
        if (line.kind != LineKind::Spacer)
        {
            // For a bullet that is 300 - 24 - 6 = 270 pixels, for the heading 300 - 0 - 6 = 294.
            EXPECT_FLOAT_EQ (line.height, measure (line.styledText, (float) width - line.indent - u));
        }
    }

    const auto singleLine = measure (layout[1].styledText, (float) width - 4.0f * u - u);
    // Half a line of slack tells two lines from one without relying on exact line spacing.
    EXPECT_GT (layout[0].height, 1.5f * singleLine) << "the long item wraps";

    EXPECT_FLOAT_EQ (layout[0].top, u);
    EXPECT_FLOAT_EQ (layout[0].indent, 4.0f * u);
    EXPECT_FLOAT_EQ (layout[1].top - layout[0].top, layout[0].height + 0.3f * u);
    // The space after one item and the space before the next add up: 0.3 units below the bullet
    // and 1 above the heading make 1.3 * 6 = 7.8 pixels.
    EXPECT_FLOAT_EQ (layout[2].top, layout[1].top + layout[1].height + 0.3f * u + 1.0f * u);
    EXPECT_FLOAT_EQ (layout[2].indent, 0.0f);
    EXPECT_FLOAT_EQ (layout[3].top, layout[2].top + layout[2].height + 0.5f * u);
    EXPECT_FLOAT_EQ (layout[3].height, 1.5f * u);
    // A spacer is all gap: 1.5 * 6 = 9 pixels, with no further space after it.
    EXPECT_FLOAT_EQ (layout[4].top, layout[3].top + 1.5f * u);
    // Positions stay fractional and only the total is rounded, as a component's height is a whole
    // number.
    EXPECT_EQ (content.getHeight(), juce::roundToInt (layout[4].top + layout[4].height + 0.3f * u + u));

    // The heading's text is one bold run: "**" would not change a heading anyway.
    EXPECT_EQ (layout[1].styledText.getNumAttributes(), 2);
    // The markers are gone from the text; "Fix:" in bold and " second" in regular make up the two
    // attributes.
    EXPECT_EQ (layout[1].styledText.getText(), "Fix: second");
}

TEST_F (ChangelogLayout, ANewLayoutReplacesTheOldOne)
{
    const std::vector<ChangelogLine> lines { { LineKind::Paragraph, "some words that wrap when the width is small enough" } };
    panel_changelog::ChangelogContent content (lines);

    content.layoutLines (120, 6.0f);
    // Copied as a number, because the next call replaces the entry it is read from.
    const auto narrow = content.getLayout().front().height;
    content.layoutLines (552, 6.0f);

    // Entries added to the old ones would make 2 here.
    ASSERT_EQ (content.getLayout().size(), 1u);
    EXPECT_LT (content.getLayout().front().height, narrow);
    EXPECT_EQ (content.getWidth(), 552);
}
} // namespace
