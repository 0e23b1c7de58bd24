// Runs under Wine: JUCE's PNG and JPEG code paths in the Windows build, which
// go to the stand-ins in platform/mingw instead of libpng and libjpeg. Each must
// come back at once with nothing decoded or encoded, and without crashing.
// Prints one line per case and "N passed, N failed" last.

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdio>

namespace
{
int passed = 0;
int failed = 0;

void check (bool ok, const char* what)
{
    std::printf ("%s: %s\n", ok ? "ok" : "FAIL", what);
    (ok ? passed : failed) += 1;
}

// A JPEG start (SOI, APP0 "JFIF") padded past the loader's 16-byte minimum.
juce::MemoryBlock jpegStart()
{
    const unsigned char head[] = { 0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0x00, 0x48, 0x00, 0x48, 0x00, 0x00 };
    juce::MemoryBlock block (head, sizeof (head));
    block.setSize (256, true);
    return block;
}

juce::Image smallImage()
{
    juce::Image image (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colours::orange);
    return image;
}
} // namespace

int main()
{
    {
        juce::PNGImageFormat png;
        juce::MemoryInputStream header (BinaryData::qf_brellum_png, (size_t) BinaryData::qf_brellum_pngSize, false);
        check (png.canUnderstand (header), "a real PNG is still recognised as one");

        juce::MemoryInputStream in (BinaryData::qf_brellum_png, (size_t) BinaryData::qf_brellum_pngSize, false);
        check (! png.decodeImage (in).isValid(), "decoding it gives no image");
        check (! juce::ImageFileFormat::loadFrom (BinaryData::qf_brellum_png, (size_t) BinaryData::qf_brellum_pngSize).isValid(),
               "loading it through the format list gives no image");

        juce::MemoryOutputStream out;
        check (! png.writeImageToStream (smallImage(), out) && out.getDataSize() == 0, "writing a PNG fails and writes nothing");
    }

    {
        juce::JPEGImageFormat jpeg;
        const auto data = jpegStart();
        juce::MemoryInputStream header (data, false);
        check (jpeg.canUnderstand (header), "a JPEG start is recognised as one");

        juce::MemoryInputStream in (data, false);
        check (! jpeg.decodeImage (in).isValid(), "decoding it gives no image");

        juce::MemoryOutputStream out;
        jpeg.writeImageToStream (smallImage(), out);
        check (out.getDataSize() == 0, "writing a JPEG encodes no scan line");
    }

    std::printf ("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
