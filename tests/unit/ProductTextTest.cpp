#include "installer/core/ProductText.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// product.cmake's bytes are UTF-8: read as such, and capitalised for the
// header and headings whatever the process's locale.
TEST (ProductText, NamesAreReadAsUtf8AndCapitalisedInEveryEuropeanAlphabet)
{
    EXPECT_EQ (productText ("Ostrander & S\xc3\xb6hne"), juce::String ("Ostrander & S") + juce::String::charToString ((juce::juce_wchar) 0xf6) + "hne");

    struct Case
    {
        const char* name;
        const char* capitals;
    };

    const Case cases[] = {
        { "Quillfen", "QUILLFEN" },
        { "Ostrander & S\xc3\xb6hne", "OSTRANDER & S\xc3\x96HNE" },
        { "\xc3\x85kerlund \xc3\xa9t\xc3\xa9 \xc3\xbf", "\xc3\x85KERLUND \xc3\x89T\xc3\x89 \xc5\xb8" },
        { "\xc5\x81\xc3\xb3"
          "d\xc5\xba \xc4\x8d\xc5\x99",
          "\xc5\x81\xc3\x93"
          "D\xc5\xb9 \xc4\x8c\xc5\x98" }, // Łódź čř
        { "\xce\xb1\xce\xbb\xcf\x86\xce\xb1", "\xce\x91\xce\x9b\xce\xa6\xce\x91" }, // αλφα
        { "\xd0\xbc\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0 \xd1\x91", "\xd0\x9c\xd0\x9e\xd0\xa1\xd0\x9a\xd0\x92\xd0\x90 \xd0\x81" }, // москва ё
        { "Stra\xc3\x9f"
          "e \xc3\xb7 \xe9\x9f\xb3\xe6\xa5\xbd",
          "STRA\xc3\x9f"
          "E \xc3\xb7 \xe9\x9f\xb3\xe6\xa5\xbd" }, // ß, ÷ and CJK stay
    };

    for (const auto& c : cases)
        EXPECT_EQ (toCapitals (utf8 (c.name)), utf8 (c.capitals)) << c.name;
}
} // namespace
