/*
 * Decides which characters the embedded fallback typeface draws and supplies its font, both from
 * one static that is built on first use.
 */
#include "panels/FallbackGlyphs.h"

#include "BinaryData.h"

namespace
{
struct Fallback
{
    juce::Typeface::Ptr typeface;
    juce::String characters;
};

const Fallback& getFallback()
{
    // Read in place from the executable's data, once.
    static const Fallback fallback { juce::Typeface::createSystemTypefaceFor (BinaryData::FallbackGlyphs_ttf, (size_t) BinaryData::FallbackGlyphs_ttfSize),
                                     juce::String::fromUTF8 (BinaryData::FallbackGlyphs_txt, BinaryData::FallbackGlyphs_txtSize) };
    return fallback;
}
} // namespace

bool FallbackGlyphs::covers (juce::juce_wchar character)
{
    const auto& fallback = getFallback();
    // If the typeface failed to load, nothing is covered and text keeps its own font.
    return fallback.typeface != nullptr && fallback.characters.containsChar (character);
}

juce::Font FallbackGlyphs::getFont (const juce::Font& standingInFor)
{
    // Only the height carries over, not bold or italic.
    return juce::Font (getFallback().typeface).withHeight (standingInFor.getHeight());
}
