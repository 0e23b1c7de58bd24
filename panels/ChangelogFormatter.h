#pragma once

#include <juce_graphics/juce_graphics.h>

/** The kind of one parsed line of the release notes. */
enum class LineKind
{
    Heading1,
    Heading2,
    Heading3,
    Paragraph,
    Bullet,
    Spacer
};

/** One parsed line: its kind and its text without the marker. */
struct ChangelogLine
{
    LineKind kind = LineKind::Paragraph;
    juce::String text;
};

/** One measured line, placed for a width. */
struct LayoutLine
{
    LineKind kind = LineKind::Paragraph;
    juce::AttributedString styledText;
    float top = 0.0f;
    float height = 0.0f;
    float indent = 0.0f;
};

/** How one kind of line is drawn: its fonts, colour, spacing and indent, in pixels. */
struct LineStyle
{
    juce::Font regular, bold, italic;
    juce::Colour colour;
    float spaceBefore = 0.0f;
    float spaceAfter = 0.0f;
    float indent = 0.0f;
};

/** The style of a kind of line for a layout unit (a Spacer has none; it gets the paragraph's). */
LineStyle getLineStyle (LineKind kind, float unit);

/** Classifies every line of the Markdown subset of the release notes and
    appends the result; the first non-empty line, the title, is dropped.
*/
void parseChangelogText (const juce::String& text, std::vector<ChangelogLine>& lines);

/** Appends the text as runs: **bold**, *italic*, the rest regular, all in one colour. */
void appendStyledText (juce::AttributedString& target,
                       const juce::String& text,
                       const juce::Font& regular,
                       const juce::Font& bold,
                       const juce::Font& italic,
                       juce::Colour colour);
