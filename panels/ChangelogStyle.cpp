/*
 * Turns one parsed line of the release notes into styled runs and prepares them for a width. The
 * line's kind selects fonts and spacing scaled from the layout unit, and asterisks in its text
 * select the font of each run. The finished string is then taken apart into single characters, so
 * that fonts can be swapped and breaks inserted, and rebuilt. Breaks made for one width stay in
 * the result, so another width has to start from the unfitted string.
 */
#include "panels/ChangelogStyle.h"

#include "panels/FallbackGlyphs.h"

#include "theme/Palette.h"

// Scans once from left to right, collecting ordinary characters until a styled run begins. A
// marker counts only with a closing partner and something between them; otherwise its asterisks
// stay as text, so "**a" comes out unchanged. Styles do not nest: the text between two markers is
// copied as it is.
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
        // Two asterisks are tested before one, or bold would be read as italic. In "a **b** c" the
        // marker is at 2 and its partner at 5, so "b" is appended and the scan resumes at 7.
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
        // Regular and bold are the same font, so bold marks in a heading change nothing. A unit of
        // 10 makes a Heading1 50 pixels high, with 15 before it and 6 after.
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

juce::AttributedString fitToWidth (const juce::AttributedString& text, float width)
{
    struct Piece
    {
        juce::juce_wchar character;
        juce::Font font;
        juce::Colour colour;
    };

    std::vector<Piece> pieces;
    const auto all = text.getText();

    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& attribute = text.getAttribute (i);

        for (auto k = attribute.range.getStart(); k < attribute.range.getEnd(); ++k)
        {
            const auto c = all[k];
            pieces.push_back ({ c, FallbackGlyphs::covers (c) ? FallbackGlyphs::getFont (attribute.font) : attribute.font, attribute.colour });
        }
    }

    const auto widthOf = [] (const Piece& p)
    { return p.font.getStringWidthFloat (juce::String::charToString (p.character)); };
    const auto isSpace = [] (const Piece& p)
    { return juce::CharacterFunctions::isWhitespace (p.character); };

    // Follows the layout's own wrapping word by word, to know where on its line
    // a long word starts, and breaks only the words that no line can hold.
    std::vector<Piece> fitted;
    float x = 0.0f;

    for (size_t i = 0; i < pieces.size();)
    {
        const auto space = isSpace (pieces[i]);
        auto j = i;
        float tokenWidth = 0.0f;

        for (; j < pieces.size() && isSpace (pieces[j]) == space; ++j)
            tokenWidth += widthOf (pieces[j]);

        // Whitespace never causes a break here, even past the width; the next word then fails this
        // test and starts a line.
        if (space || x + tokenWidth <= width)
        {
            x += tokenWidth;
            fitted.insert (fitted.end(), pieces.begin() + (std::ptrdiff_t) i, pieces.begin() + (std::ptrdiff_t) j);
        }
        else if (tokenWidth <= width)
        {
            x = tokenWidth;
            fitted.insert (fitted.end(), pieces.begin() + (std::ptrdiff_t) i, pieces.begin() + (std::ptrdiff_t) j);
        }
        else
        {
            // At width 100, a word of five characters of 30 each that starts at x = 40 puts two on
            // this line (70, then 100) and three on the next. The test for x > 0 keeps a character
            // wider than the line from adding an empty line before itself.
            for (auto k = i; k < j; ++k)
            {
                const auto w = widthOf (pieces[k]);

                if (x > 0.0f && x + w > width)
                {
                    // The break takes the font and colour of the character after it, so it does
                    // not split that run below.
                    fitted.push_back ({ '\n', pieces[k].font, pieces[k].colour });
                    x = 0.0f;
                }

                fitted.push_back (pieces[k]);
                x += w;
            }
        }

        i = j;
    }

    juce::AttributedString result;
    result.setJustification (text.getJustification());
    result.setWordWrap (text.getWordWrap());
    result.setLineSpacing (text.getLineSpacing());
    result.setReadingDirection (text.getReadingDirection());

    for (size_t i = 0; i < fitted.size();)
    {
        auto j = i;
        juce::String run;

        for (; j < fitted.size() && fitted[j].font == fitted[i].font && fitted[j].colour == fitted[i].colour; ++j)
            run += juce::String::charToString (fitted[j].character);

        result.append (run, fitted[i].font, fitted[i].colour);
        i = j;
    }

    return result;
}
