#pragma once

#include <juce_graphics/juce_graphics.h>

/** A typeface made from font data in memory, which must outlive it. Making it
    never looks at the fonts installed on the system, so start-up does not
    grow with the user's font folders.
*/
juce::Typeface::Ptr createEmbeddedTypeface (const void* fontData, size_t fontDataSize);
