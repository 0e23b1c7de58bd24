#pragma once

#include <juce_graphics/juce_graphics.h>

/** The installer's eight opaque colours. Lighter variants are one of these
    with another alpha (Colour::withAlpha).
*/
namespace Palette
{
inline const juce::Colour background { 0xff111111 }; ///< window, screen and panel background; dark text on fills
inline const juce::Colour iconInk { 0xff171717 }; ///< the ink of the monochrome icons; combo-box bodies
inline const juce::Colour textLight { 0xfff5f5f5 }; ///< primary text and headings
inline const juce::Colour textMuted { 0xffaaa6a6 }; ///< secondary text, idle button fills, scroll-bar thumbs
inline const juce::Colour accentGreen { 0xff86cf7a }; ///< pressed and active fills, the success state
inline const juce::Colour accentBlue { 0xff0094d8 }; ///< the top bar; formats installed in this version
inline const juce::Colour accentYellow { 0xffd3c55f }; ///< the outline of a selected format row
inline const juce::Colour accentOrange { 0xffe08a2a }; ///< formats installed in an older version; the failure state
} // namespace Palette
