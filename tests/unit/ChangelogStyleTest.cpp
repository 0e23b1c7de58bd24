/*
 * Checks how appendStyledText splits marked-up text into font runs and how getLineStyle chooses
 * fonts and indents for a kind of line. The emphasis cases go through describeRuns, which styles a
 * string and turns the resulting attributes back into one readable string, so a table row can
 * compare text and style together. The line styles are checked directly, on one heading and one
 * bullet.
 */
#include "panels/ChangelogStyle.h"

#include <gtest/gtest.h>

namespace
{
// Runs as "R:text", "B:text", "I:text", told apart by which of three distinct fonts they carry.
std::string describeRuns (const juce::String& text)
{
    // The heights differ as well as the styles, so a run's font can compare equal to only one of
    // the three.
    const juce::Font regular (10.0f, juce::Font::plain), bold (11.0f, juce::Font::bold), italic (12.0f, juce::Font::italic);
    const juce::Colour colour (0xff123456);

    juce::AttributedString styled;
    appendStyledText (styled, text, regular, bold, italic, colour);

    juce::StringArray parts;

    for (int i = 0; i < styled.getNumAttributes(); ++i)
    {
        const auto& attribute = styled.getAttribute (i);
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

// A marker without a partner stays in the text. In "***word***" the first two stars open bold, the
// next pair closes it after "*word", and the last star is left over as regular text.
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
    EXPECT_EQ (describeRuns (juce::String::fromUTF8 (GetParam().text)), juce::String::fromUTF8 (GetParam().expected).toStdString())
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P (Emphasis, EmphasisTable, ::testing::ValuesIn (emphasisCases), [] (const auto& param)
                          { return "case" + std::to_string (param.index); });

TEST (ChangelogStyle, HeadingsUseBoldForDoubleMarkersAndBoldItalicForSingle)
{
    // With 6 passed in, the heading must be 24 high (four times), a bullet 18 (three times) and
    // the bullet's indent 24.
    const auto style = getLineStyle (LineKind::Heading2, 6.0f);

    EXPECT_EQ (style.regular, style.bold);
    EXPECT_FLOAT_EQ (style.regular.getHeight(), 24.0f);
    EXPECT_TRUE (style.regular.isBold());
    EXPECT_TRUE (style.italic.isBold() && style.italic.isItalic());

    const auto bullet = getLineStyle (LineKind::Bullet, 6.0f);
    EXPECT_FLOAT_EQ (bullet.regular.getHeight(), 18.0f);
    EXPECT_FALSE (bullet.regular.isBold() || bullet.regular.isItalic());
    EXPECT_FLOAT_EQ (bullet.indent, 24.0f);
}
} // namespace
