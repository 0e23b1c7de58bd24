/*
 * Measures a line once, then keeps, condenses or cuts it to suit the width.
 */
#include "theme/FittedLine.h"

FittedLine::Fit FittedLine::fit (const juce::Font& font, const juce::String& text, float maxWidth)
{
    const auto width = font.getStringWidthFloat (text);

    if (width <= maxWidth || maxWidth <= 0.0f)
        return { font, text };

    const auto scale = maxWidth / width;

    // At width 200, a maxWidth of 150 gives scale 0.75 and condensed letters; 100 gives 0.5 and
    // falls through to cutting.
    if (scale >= minimumScale)
        return { font.withHorizontalScale (font.getHorizontalScale() * scale), text };

    // Cut as little as possible: the longest start that fits with the ellipsis.
    const auto condensed = font.withHorizontalScale (font.getHorizontalScale() * minimumScale);
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    int fits = 0;

    // Binary search over the kept length. When nothing fits, fits stays 0 and the result is the
    // ellipsis alone, even if that is too wide.
    for (int low = 0, high = text.length(); low <= high;)
    {
        const auto middle = (low + high) / 2;

        if (condensed.getStringWidthFloat (text.substring (0, middle).trimEnd() + ellipsis) <= maxWidth)
        {
            fits = middle;
            low = middle + 1;
        }
        else
        {
            high = middle - 1;
        }
    }

    return { condensed, text.substring (0, fits).trimEnd() + ellipsis };
}
