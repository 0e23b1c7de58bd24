#include "platform/EmbeddedTypeface.h"

// The system's own renderer takes the font from memory without listing the
// installed fonts.
juce::Typeface::Ptr createEmbeddedTypeface (const void* fontData, size_t fontDataSize)
{
    return juce::Typeface::createSystemTypefaceFor (fontData, fontDataSize);
}
