/*
 * Pins how parseChangelogText splits text into headings, bullets, paragraphs and spacers. Each
 * table row runs as its own test: parse collects the lines, describe flattens them into one
 * string, and that is compared with the expected one. The last test parses the notes embedded in
 * the program instead, and runs only for the demo product, whose content it counts.
 */
#include "panels/ChangelogParser.h"
#include "../TestSupport.h"
#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
std::vector<ChangelogLine> parse (const juce::String& text)
{
    std::vector<ChangelogLine> lines;
    parseChangelogText (text, lines);
    return lines;
}

const char* kindName (LineKind kind)
{
    // Each case returns, so the line after the switch is reached only by a value without a name
    // here.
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

    // The text is added unescaped, so a "|" of its own looks like a separator: the row with "| t
    // |" expects "P:| t |" for a single line.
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

// Runs of empty lines collapse: in "- a\n\n \n\t\n- b" the lines holding only a space or a tab
// count as empty too, and the result is one S. A lone CR ends a line just as CR LF does, and CR LF
// counts once, or "B:a|B:b|S" would have an S between the bullets.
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

class ParseTable : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (ParseTable, GivesTheLinesOfTheMarkdownSubset)
{
    // The row's name goes into the message because the test's own name carries only an index.
    EXPECT_EQ (describe (parse (GetParam().text)), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P (Parser, ParseTable, ::testing::ValuesIn (parseCases), [] (const auto& param)
                          { return "case" + std::to_string (param.index); });

TEST (ChangelogParser, EmbeddedNotesGiveOneHeadingThirtySixBulletsAndTwoSpacers)
{
    // The skip returns from the test at once, so nothing below is checked for another product. The
    // table above brings its own text and runs for each.
    if (! TestSupport::isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data";

    const auto text = juce::String::createStringFromData (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
    const auto lines = parse (text);

    // Must stop the test on a mismatch, since the code below reads fixed positions up to 37.
    ASSERT_EQ (lines.size(), 39u);
    EXPECT_EQ (lines.front().kind, LineKind::Heading2);
    EXPECT_EQ (lines.front().text, "v4.2.0");
    EXPECT_EQ (lines[1].kind, LineKind::Spacer);

    // Positions 0 and 1 are the heading and its spacer, and 38 is the closing spacer, which leaves
    // 2 to 37: 36 bullets.
    for (size_t i = 2; i < 38; ++i)
    {
        EXPECT_EQ (lines[i].kind, LineKind::Bullet) << i;
        EXPECT_FALSE (lines[i].text.startsWith ("- ")) << i;
    }

    EXPECT_EQ (lines.back().kind, LineKind::Spacer);
    // Checked here because describe leaves a spacer's text out.
    EXPECT_TRUE (lines.back().text.isEmpty());

    for (const auto& line : lines)
        EXPECT_FALSE (line.text.contains ("Changelog"));
}
} // namespace
