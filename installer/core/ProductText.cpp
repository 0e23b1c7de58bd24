/*
 * Reads a constant up to its terminating zero as UTF-8.
 */
#include "installer/core/ProductText.h"

juce::String productText (const char* constant)
{
    return juce::String::fromUTF8 (constant);
}
