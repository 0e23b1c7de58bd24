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
