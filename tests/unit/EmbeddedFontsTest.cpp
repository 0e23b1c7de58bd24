#include "../TestSupport.h"

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
uint16_t readBig16 (const uint8_t* p) { return (uint16_t) ((p[0] << 8) | p[1]); }
uint32_t readBig32 (const uint8_t* p) { return ((uint32_t) readBig16 (p) << 16) | readBig16 (p + 2); }

/** The start of an sfnt table, or nullptr. */
const uint8_t* findFontTable (const char* data, int size, const char* tag)
{
    auto* bytes = reinterpret_cast<const uint8_t*> (data);
    const auto count = readBig16 (bytes + 4);

    for (int i = 0; i < count && 12 + 16 * (i + 1) <= size; ++i)
    {
        const auto* record = bytes + 12 + 16 * i;

        if (memcmp (record, tag, 4) == 0 && readBig32 (record + 8) + (int64_t) readBig32 (record + 12) <= size)
            return bytes + readBig32 (record + 8);
    }

    return nullptr;
}

TEST (ResourcesFontTest, FontsLoadUnderTheRenamedFamily)
{
    struct FontCase
    {
        const char* data;
        int size;
        const char* style;
    };

    const FontCase fonts[] = {
        { BinaryData::SFProRoundedRegular_otf, BinaryData::SFProRoundedRegular_otfSize, "Regular" },
        { BinaryData::SFProRoundedSemibold_otf, BinaryData::SFProRoundedSemibold_otfSize, "Bold" },
    };

    for (const auto& f : fonts)
    {
        SCOPED_TRACE (f.style);
        // TrueType outlines: the Windows build's GDI glyph path reads no CFF.
        EXPECT_EQ (read32 (reinterpret_cast<const uint8_t*> (f.data)), 0x00000100u);

        auto typeface = juce::Typeface::createSystemTypefaceFor (f.data, (size_t) f.size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Quillfen Rounded");
        EXPECT_EQ (typeface->getStyle(), f.style);
        EXPECT_GT (typeface->getStringWidth ("Fernwick4"), 0.0f);

        // GDI scales by the OS/2 Windows metrics, FreeType by hhea: they must
        // agree for text to be the same size in both builds.
        const auto* hhea = findFontTable (f.data, f.size, "hhea");
        const auto* os2 = findFontTable (f.data, f.size, "OS/2");
        ASSERT_NE (hhea, nullptr);
        ASSERT_NE (os2, nullptr);
        EXPECT_EQ ((int) readBig16 (os2 + 74), (int) (int16_t) readBig16 (hhea + 4)) << "usWinAscent";
        EXPECT_EQ ((int) readBig16 (os2 + 76), -(int) (int16_t) readBig16 (hhea + 6)) << "usWinDescent";
    }
}
} // namespace
