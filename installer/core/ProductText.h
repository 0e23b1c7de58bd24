#pragma once

#include <juce_core/juce_core.h>

/** A text of ProductInfo or MakerInfo as a String. The constants are the bytes
    product.cmake holds, which the build requires to be UTF-8; a String made
    from them directly would read each byte as a letter of its own, so "Söhne"
    would show as "SÃ¶hne". Every product and maker text goes through here.
*/
juce::String productText (const char* constant);

/** A name in capitals, as the screen's header and the panels' headings show it.
    The C library's capitals follow the process's locale, which is "C" in the
    installer, and would leave "Söhne" as "SöHNE"; the letters of the Latin,
    Greek and Cyrillic alphabets are capitalised here whatever the locale, and
    any other character as the framework does it.
*/
juce::String toCapitals (const juce::String& name);
