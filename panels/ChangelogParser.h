#pragma once

#include <juce_core/juce_core.h>

#include <vector>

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

/** Classifies every line of the Markdown subset of the release notes and
    appends the result; the first non-empty line, the title, is dropped.
*/
void parseChangelogText (const juce::String& text, std::vector<ChangelogLine>& lines);
