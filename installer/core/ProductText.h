#pragma once

#include <juce_core/juce_core.h>

/** A text of ProductInfo or MakerInfo as a String. The constants are the bytes
    product.cmake holds, which the build requires to be UTF-8; a String made
    from them directly would read each byte as a letter of its own, so "Söhne"
    would show as "SÃ¶hne". Every product and maker text goes through here.
*/
juce::String productText (const char* constant);
