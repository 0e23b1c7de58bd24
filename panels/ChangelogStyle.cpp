#include "panels/ChangelogStyle.h"

#include "theme/Palette.h"

void appendStyledText (juce::AttributedString& target,
                       const juce::String& text,
                       const juce::Font& regular,
                       const juce::Font& bold,
                       const juce::Font& italic,
                       juce::Colour colour)
{
    juce::String pending;

    const auto flush = [&]
    {
        if (pending.isNotEmpty())
        {
            target.append (pending, regular, colour);
            pending.clear();
        }
    };

    const auto n = text.length();
    int i = 0;

    while (i < n)
    {
        if (i + 1 < n && text[i] == '*' && text[i + 1] == '*')
        {
            const auto j = text.indexOf (i + 2, "**");

            if (j > i + 2)
            {
                flush();
                target.append (text.substring (i + 2, j), bold, colour);
                i = j + 2;
                continue;
            }
        }

        if (text[i] == '*')
        {
            const auto k = text.indexOf (i + 1, "*");

            if (k > i + 1)
            {
                flush();
                target.append (text.substring (i + 1, k), italic, colour);
                i = k + 1;
                continue;
            }
        }

        pending += juce::String::charToString (text[i]);
        ++i;
    }

    flush();
}

LineStyle getLineStyle (LineKind kind, float u)
{
    const auto heading = [u] (float height, float before, float after)
    {
        const juce::Font boldFont (height * u, juce::Font::bold);
        return LineStyle { boldFont, boldFont, juce::Font (height * u, juce::Font::bold | juce::Font::italic), Palette::textLight, before * u, after * u, 0.0f };
    };

    const auto body = [u] (float indent)
    {
        return LineStyle { juce::Font (3.0f * u, juce::Font::plain),
                           juce::Font (3.0f * u, juce::Font::bold),
                           juce::Font (3.0f * u, juce::Font::italic),
                           Palette::textMuted,
                           0.0f,
                           0.3f * u,
                           indent * u };
    };

    switch (kind)
    {
        case LineKind::Heading1:
            return heading (5.0f, 1.5f, 0.6f);
        case LineKind::Heading2:
            return heading (4.0f, 1.0f, 0.5f);
        case LineKind::Heading3:
            return heading (3.5f, 0.8f, 0.4f);
        case LineKind::Bullet:
            return body (4.0f);
        case LineKind::Paragraph:
        case LineKind::Spacer:
            break;
    }

    return body (0.0f);
}
