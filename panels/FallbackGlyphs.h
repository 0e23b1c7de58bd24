#pragma once

#include <juce_graphics/juce_graphics.h>

/** The glyphs the embedded typeface lacks, for the release notes: the build
    takes exactly the characters of the product's texts that the typeface cannot
    draw (Chinese, Japanese, Korean) from a fallback font and embeds them with
    the list of those characters. The framework's own fallback never starts with
    the embedded typeface, which answers every character with its empty box.
*/
namespace FallbackGlyphs
{
/** True when the character is drawn from the fallback typeface. */
bool covers (juce::juce_wchar character);

/** The fallback typeface at the height of the font it stands in for. */
juce::Font getFont (const juce::Font& standingInFor);
} // namespace FallbackGlyphs
