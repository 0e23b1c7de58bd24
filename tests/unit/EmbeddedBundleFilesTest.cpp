/*
 * Unpacks each multi-file archive into its own temporary folder and checks the desktop.ini text,
 * the icon's structure and, for the vst3 case, the module info. The parsed JSON is kept outside
 * the loop, so the product expectations at the end rely on the vst3 case having run.
 */
#include "../TestSupport.h"
#include "EmbeddedArchiveCases.h"

#include <gtest/gtest.h>

using namespace EmbeddedArchiveCases;
using namespace TestSupport;

namespace
{
/** The files beside the binary in the VST3 and AAX bundles. */
TEST (ResourcesBundleFilesTest, DesktopIniIconAndModuleInfoAreWellFormed)
{
    if (! hasStandInLayout())
        GTEST_SKIP() << "pins the stand-ins' archive layout; this product's own archives passed the build's check";

    juce::var info;

    for (const auto& c : archiveCases())
    {
        if (c.tree.size() == 1)
            continue; // the CLAP bundle is the binary alone

        SCOPED_TRACE (c.name);
        juce::MemoryInputStream stream (c.data, (size_t) c.size, false);
        juce::ZipFile zip (stream);
        TemporaryFolder destination;
        ASSERT_TRUE (zip.uncompressTo (destination.get()).wasOk());
        // Dropping the last character turns a folder entry such as "X.vst3/" into the plain name
        // X.vst3.
        const auto bundle = destination.get().getChildFile (c.tree.front().dropLastCharacters (1));

        juce::MemoryBlock ini;
        ASSERT_TRUE (bundle.getChildFile ("desktop.ini").loadFileAsData (ini));
        EXPECT_EQ (ini.toString(), "[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\nIconFile=Plugin.ico\r\nIconIndex=0\r\n");

        // Icon directory: 16, 32 and 48 px as 32-bit bitmaps, 256 px as PNG.
        juce::MemoryBlock ico;
        ASSERT_TRUE (bundle.getChildFile ("Plugin.ico").loadFileAsData (ico));
        auto* p = static_cast<const uint8_t*> (ico.getData());
        // The header takes 6 bytes and the four entries 16 each, so 70 bytes must exist before the
        // loop reads them.
        ASSERT_GE (ico.getSize(), 6u + 4 * 16);
        EXPECT_EQ (read16 (p), 0);
        EXPECT_EQ (read16 (p + 2), 1);
        ASSERT_EQ (read16 (p + 4), 4);
        const int sizes[] = { 16, 32, 48, 256 };

        for (int i = 0; i < 4; ++i)
        {
            const auto* dir = p + 6 + 16 * i;
            const auto length = read32 (dir + 8), offset = read32 (dir + 12);
            SCOPED_TRACE (sizes[i]);
            // The width field is a single byte, so 256 & 0xff gives 0, which is how an icon
            // directory writes 256.
            EXPECT_EQ (dir[0], sizes[i] & 0xff);
            EXPECT_EQ (read16 (dir + 6), 32) << "32 bits per pixel";
            // Widening before the addition keeps two large 32-bit values from wrapping to a small
            // sum where size_t has 64 bits.
            ASSERT_LE ((size_t) offset + length, ico.getSize());

            if (sizes[i] == 256)
            {
                EXPECT_EQ (memcmp (p + offset, "\x89PNG\r\n\x1a\n", 8), 0);
            }
            else
            {
                EXPECT_EQ (read32 (p + offset), 40u) << "BITMAPINFOHEADER";
                EXPECT_EQ (read32 (p + offset + 4), (uint32_t) sizes[i]);
                // The 32 px image therefore states a height of 64.
                EXPECT_EQ (read32 (p + offset + 8), (uint32_t) sizes[i] * 2) << "colour and mask halves";
                EXPECT_EQ (read16 (p + offset + 14), 32);
            }
        }

        if (c.name == std::string ("vst3"))
        {
            info = juce::JSON::parse (bundle.getChildFile ("Contents/Resources/moduleinfo.json"));
            EXPECT_GE (info["Classes"].size(), 1);
        }
    }

    if (! isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data";

    EXPECT_EQ (info["Name"].toString(), "Fernwick4");
    EXPECT_EQ (info["Version"].toString(), "4.2.0");
    EXPECT_EQ (info["Factory Info"]["Vendor"].toString(), "Quillfen");
}
} // namespace
