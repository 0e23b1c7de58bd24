#pragma once

#include <juce_graphics/juce_graphics.h>

/** The installer's eight opaque colours. Lighter variants are one of these
    with another alpha (Colour::withAlpha).

    There are two palettes: the product's own, and a high-contrast one for
    users who have asked their system for it, in which every text reaches 4.5:1
    against what it sits on and every fill, boundary and icon 3:1. The choice
    is made once at start, before any component takes a colour from here.
*/
namespace Palette
{
inline juce::Colour background { 0xff111111 }; ///< window, screen and panel background; dark text on fills
inline juce::Colour iconInk { 0xff171717 }; ///< the ink of the monochrome icons; combo-box bodies
inline juce::Colour textLight { 0xfff5f5f5 }; ///< primary text and headings
inline juce::Colour textMuted { 0xffaaa6a6 }; ///< secondary text, idle button fills, scroll-bar thumbs
inline juce::Colour accentGreen { 0xff86cf7a }; ///< pressed and active fills, the success state
inline juce::Colour accentBlue { 0xff0094d8 }; ///< the top bar; formats installed in this version
inline juce::Colour accentYellow { 0xffd3c55f }; ///< the outline of a selected format row
inline juce::Colour accentOrange { 0xffe08a2a }; ///< formats installed in an older version; the failure state

inline float notInstalledAlpha = 0.35f; ///< the alpha of the muted text colour that fills a row not installed (hovered: 0.15 more)
inline juce::uint8 fieldOutlineAlpha = 0x4c; ///< the alpha of the muted text colour around a text field

/** Switches to the high-contrast palette, or back to the product's own. The
    accents keep their hues, so that the three states look as they always do;
    the greys move apart, so that the alphas above them keep their ratios.
*/
inline void useHighContrast (bool on)
{
    background = juce::Colour (on ? 0xff000000 : 0xff111111);
    iconInk = juce::Colour (on ? 0xff000000 : 0xff171717);
    textLight = juce::Colour (on ? 0xffffffff : 0xfff5f5f5);
    textMuted = juce::Colour (on ? 0xffeeeeee : 0xffaaa6a6);
    notInstalledAlpha = on ? 0.6f : 0.35f;
    fieldOutlineAlpha = on ? (juce::uint8) 0x80 : (juce::uint8) 0x4c;
}
} // namespace Palette
