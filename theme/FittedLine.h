#pragma once

#include <juce_graphics/juce_graphics.h>

/** One line of text inside a box it may not leave: the product's and the maker's
    names are the maker's choice, and a box beside another control (the release
    notes' title beside the close X) or at the window's edge must never be
    overrun.
*/
namespace FittedLine
{
/** How far letters may be condensed before the line is cut instead. The build
    refuses names that would need more (resources/check_names.py reads it). */
inline constexpr float minimumScale = 0.7f;

struct Fit
{
    juce::Font font;
    juce::String text;
};

/** The font and text that show the line within maxWidth: as they are when the
    line fits, condensed as little as needed down to minimumScale, and otherwise
    condensed that far and cut with an ellipsis.
*/
Fit fit (const juce::Font& font, const juce::String& text, float maxWidth);
} // namespace FittedLine
