#include "panels/ChangelogParser.h"

namespace
{
struct Marker
{
    const char* text;
    LineKind kind;
};

// Tested in this order: the longer heading markers first, so "## " is not read as "# ".
const Marker markers[] = {
    { "### ", LineKind::Heading3 },
    { "## ", LineKind::Heading2 },
    { "# ", LineKind::Heading1 },
    { "- ", LineKind::Bullet },
    { "* ", LineKind::Bullet },
};

juce::String trimLine (const juce::String& line)
{
    return line.trimEnd().trimStart();
}

ChangelogLine classify (const juce::String& line)
{
    for (const auto& marker : markers)
        if (line.startsWith (marker.text))
            return { marker.kind, line.substring ((int) std::strlen (marker.text)) };

    return { LineKind::Paragraph, line };
}
} // namespace

void parseChangelogText (const juce::String& text, std::vector<ChangelogLine>& lines)
{
    juce::StringArray sourceLines;
    sourceLines.addLines (text);

    bool titleSeen = false;

    for (const auto& sourceLine : sourceLines)
    {
        const auto line = trimLine (sourceLine);

        if (line.isEmpty())
        {
            if (titleSeen && ! lines.empty() && lines.back().kind != LineKind::Spacer)
                lines.push_back ({ LineKind::Spacer, {} });

            continue;
        }

        // The panel draws its own title, so the document's is never shown.
        if (! titleSeen)
        {
            titleSeen = true;
            continue;
        }

        lines.push_back (classify (line));
    }
}
