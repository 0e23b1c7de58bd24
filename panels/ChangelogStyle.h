#pragma once

#include "panels/ChangelogParser.h"

#include <juce_graphics/juce_graphics.h>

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

/** Appends the text as runs: **bold**, *italic*, the rest regular, all in one colour. */
void appendStyledText (juce::AttributedString& target,
                       const juce::String& text,
                       const juce::Font& regular,
                       const juce::Font& bold,
                       const juce::Font& italic,
                       juce::Colour colour);

/** The line's text as it is laid out at a width: each character the embedded
    typeface lacks takes the fallback typeface, and a word wider than the line
    (a long address, a run of CJK text) is broken where the line ends instead of
    running past it. Words that fit are left to the layout's own wrapping.
*/
juce::AttributedString fitToWidth (const juce::AttributedString& text, float width);
