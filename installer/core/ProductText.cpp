#include "installer/core/ProductText.h"

juce::String productText (const char* constant)
{
    return juce::String::fromUTF8 (constant);
}

namespace
{
juce::juce_wchar capital (juce::juce_wchar c)
{
    if ((c >= 0xe0 && c <= 0xfe && c != 0xf7) || (c >= 0x3b1 && c <= 0x3c9 && c != 0x3c2) || (c >= 0x430 && c <= 0x44f))
        return c - 0x20;

    if (c == 0xff)
        return 0x178;

    if (c >= 0x450 && c <= 0x45f)
        return c - 0x50;

    // Latin Extended-A pairs each capital with the small letter after it, in two runs.
    if (((c >= 0x100 && c <= 0x137) || (c >= 0x14a && c <= 0x177)) && (c & 1) != 0)
        return c - 1;

    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e)) && (c & 1) == 0)
        return c - 1;

    return juce::CharacterFunctions::toUpperCase (c);
}
} // namespace

juce::String toCapitals (const juce::String& name)
{
    juce::String result;
    result.preallocateBytes (name.getNumBytesAsUTF8());

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        result += juce::String::charToString (capital (p.getAndAdvance()));

    return result;
}
