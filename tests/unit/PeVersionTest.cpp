/*
 * Exercises the reading of the fixed file version from PE images, through streams and from files
 * on disk. PeTestImage builds small images and reports where each field lies, so a test can alter
 * one field and expect empty text back. Two stream classes wrap this input: one adds up the bytes
 * requested, the other makes an image look many megabytes long. With them the tests hold the
 * reader to small reads, however large the file or the counts written in it.
 */
#include "platform/PeVersion.h"
#include "../fuzz/PeTestImage.h"
#include "platform/FileVersion.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
using PeTestImage::put16;
using PeTestImage::put32;
using Bytes = std::vector<uint8_t>;

// Top bit of the second word of a resource directory entry. Set, the other 31 bits are the offset
// of a further directory; clear, they are the offset of a data entry. The bit alone, with offset
// 0, therefore points back to the root directory.
constexpr uint32_t subdirectory = 0x80000000u;

juce::String readVersion (const Bytes& bytes)
{
    // The stream refers to the caller's bytes without copying them, so they have to outlive it.
    juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
    return readPeFileVersion (stream);
}

/** Passes reads through to another stream and adds up how many bytes were asked for. */
class CountingInputStream : public juce::InputStream
{
public:
    // Only a reference is kept: the wrapped stream must outlive this one, so declare it first.
    explicit CountingInputStream (juce::InputStream& s) : source (s) {}

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition (juce::int64 pos) override { return source.setPosition (pos); }

    int read (void* dest, int numBytes) override
    {
        // Counts what was asked for, not what was delivered. A request for 1 MB from a 2 KB image
        // counts as 1 MB, which exposes a reader that takes a damaged size at its word.
        bytesRequested += numBytes;
        return source.read (dest, numBytes);
    }

    juce::int64 bytesRequested = 0;

private:
    juce::InputStream& source;
};

/** An image with a run of zeros inserted at one offset, made up on the fly so that a
    large file costs no memory.
*/
class PaddedImageStream : public juce::InputStream
{
public:
    // The image offset insertAt is where the zeros begin. Image bytes from there on appear
    // paddingSize further along, while those before it keep their offsets.
    PaddedImageStream (Bytes image, size_t insertAt, juce::int64 paddingSize)
        : bytes (std::move (image)), split ((juce::int64) insertAt), padding (paddingSize)
    {
    }

    juce::int64 getTotalLength() override { return (juce::int64) bytes.size() + padding; }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 pos) override
    {
        // Positions are clamped to the stream, so a seek past the end lands on the end and the
        // next read returns 0 bytes.
        position = juce::jlimit ((juce::int64) 0, getTotalLength(), pos);
        return true;
    }

    int read (void* dest, int numBytes) override
    {
        auto* out = static_cast<uint8_t*> (dest);
        int done = 0;

        // With a 1000-byte image, a split at 400 and 100 bytes of padding, position 399 gives
        // image byte 399, 400 to 499 give zeros, 500 gives image byte 400 and 1099 the last one,
        // 999.
        for (; done < numBytes && position < getTotalLength(); ++done, ++position)
            out[done] = position < split             ? bytes[(size_t) position]
                        : position < split + padding ? 0
                                                     : bytes[(size_t) (position - padding)];

        return done;
    }

private:
    Bytes bytes;
    // The position counts over the padded stream, not over the image.
    juce::int64 split, padding, position = 0;
};

/** A folder of its own below the temporary folder, removed with everything in it. */
struct ScratchFolder
{
    // The folder member is initialised before this body runs. It only picks an unused name, so the
    // folder itself has to be created here.
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("PeVersionTest", {}, false);
};
} // namespace

//==============================================================================
TEST (PeVersion, ReadsFixedFileVersionOfPe32AndPe32PlusImages)
{
    struct Case
    {
        uint16_t major, minor, build, revision;
        const char* expected;
    };

    // 65535.0.1.2 tells the halves of each word apart and shows they are unsigned.
    const Case cases[] = {
        { 4, 2, 0, 0, "4.2.0.0" },
        { 4, 1, 0, 0, "4.1.0.0" },
        { 4, 10, 0, 0, "4.10.0.0" },
        { 65535, 0, 1, 2, "65535.0.1.2" },
    };

    // The two kinds keep their data directories at different places in the optional header, 96
    // bytes in for PE32 and 112 for PE32+, so each version is read from both.
    for (const bool pe32Plus : { true, false })
    {
        for (const auto& c : cases)
        {
            PeTestImage::Options options;
            options.pe32Plus = pe32Plus;
            options.major = c.major;
            options.minor = c.minor;
            options.build = c.build;
            options.revision = c.revision;

            EXPECT_EQ (readVersion (PeTestImage::build (options)), c.expected)
                << (pe32Plus ? "PE32+ " : "PE32 ") << c.expected;
        }
    }
}

TEST (PeVersion, InputWithoutVersionResourceGivesEmptyText)
{
    PeTestImage::Options noResources;
    noResources.withResources = false;

    PeTestImage::Options noVersionType;
    noVersionType.versionTypeId = 24; // a manifest, but no RT_VERSION

    const std::string text = "MZ is how this text starts, yet it is no program.";

    // The text passes a check for MZ but has only 49 bytes, so it ends before the header offset
    // stored at byte 60.
    const std::pair<const char*, Bytes> cases[] = {
        { "no resource directory", PeTestImage::build (noResources) },
        { "resources without RT_VERSION", PeTestImage::build (noVersionType) },
        { "empty input", {} },
        { "text", Bytes (text.begin(), text.end()) },
        { "zeros", Bytes (4096, 0) },
    };

    for (const auto& [name, bytes] : cases)
        EXPECT_EQ (readVersion (bytes), juce::String()) << name;
}

TEST (PeVersion, TruncatedImageGivesEmptyTextAtEveryLength)
{
    const auto image = PeTestImage::build ({});
    // Without this check, a reader that returned empty text for everything would pass the loop
    // below.
    ASSERT_EQ (readVersion (image), "4.2.0.0");

    // The last round drops a single byte, so even the smallest loss at the end has to be noticed.
    for (size_t length = 0; length < image.size(); ++length)
        EXPECT_EQ (readVersion (Bytes (image.begin(), image.begin() + (std::ptrdiff_t) length)), juce::String())
            << "truncated to " << length << " of " << image.size() << " bytes";
}

TEST (PeVersion, DamagedImageGivesEmptyTextWithSmallReads)
{
    using L = PeTestImage::Layout;
    using namespace PeTestImage;

    struct Case
    {
        const char* name;
        // Changes one freshly built image in place, using the layout to find the field. The file
        // size stays the same.
        std::function<void (Bytes&, const L&)> damage;
    };

    // Offsets inside the resource directories count from the start of .rsrc, not of the file. With
    // .rsrc at 0x400, a directory at file offset 0x440 is written as 0x40.
    const auto rsrcOffset = [] (const L& l, size_t at)
    { return (uint32_t) (at - l.rsrc); };

    // Some values sit just past a limit. In PE32+, 112 + 2 * 8 leaves room for two data
    // directories, while the resource entry is the third. The version block needs 6 bytes of
    // lengths and type, 32 of key, 2 of padding and 52 of fixed info, 92 in all, so 91 is one
    // short. The wrong key differs only in its fifteenth and last letter, so a comparison that
    // stops early would accept it.
    const Case cases[] = {
        { "no MZ", [] (Bytes& b, const L&)
          { b[0] = 'X'; } },
        { "e_lfanew past the end", [] (Bytes& b, const L&)
          { put32 (b, lfanew, 0x7ffffff0u); } },
        { "e_lfanew at the top of 32 bits", [] (Bytes& b, const L&)
          { put32 (b, lfanew, 0xfffffffcu); } },
        { "no PE signature", [] (Bytes& b, const L& l)
          { b[l.peSignature + 1] = 'F'; } },
        { "unknown optional header magic", [] (Bytes& b, const L& l)
          { put16 (b, l.optionalHeader, 0x107); } },
        { "optional header ends before the resource entry", [] (Bytes& b, const L& l)
          { put16 (b, l.sizeOfOptionalHeader, 112 + 2 * 8); } },
        { "only two data directories", [] (Bytes& b, const L& l)
          { put32 (b, l.numberOfRvaAndSizes, 2); } },
        { "no sections", [] (Bytes& b, const L& l)
          { put16 (b, l.numberOfSections, 0); } },
        { "65535 sections", [] (Bytes& b, const L& l)
          { put16 (b, l.numberOfSections, 0xffff); } },
        { "resource RVA in no section", [] (Bytes& b, const L& l)
          { put32 (b, l.resourceDataDirectory, 0x9000); } },
        { "resource RVA past the stored part of .rsrc", [] (Bytes& b, const L& l)
          { put32 (b, l.resourceDataDirectory, l.rsrcRva + 0x180); } },
        { "section with huge raw size", [] (Bytes& b, const L& l)
          { put32 (b, l.rsrcSectionHeader + sectionRawSize, 0xfffffe00u); } },
        { "section data past the end", [] (Bytes& b, const L& l)
          { put32 (b, l.rsrcSectionHeader + sectionRawPointer, 0x7fffff00u); } },
        { "section end wraps around 32 bits", [] (Bytes& b, const L& l)
          { put32 (b, l.rsrcSectionHeader + sectionRawPointer, 0xffffff00u); } },
        { "empty root directory", [] (Bytes& b, const L& l)
          { put16 (b, l.rootDirectory + directoryIdCount, 0); } },
        { "root directory with 131070 entries", [] (Bytes& b, const L& l)
          { put16 (b, l.rootDirectory + directoryNamedCount, 0xffff); put16 (b, l.rootDirectory + directoryIdCount, 0xffff); } },
        { "type subdirectory past the end", [] (Bytes& b, const L& l)
          { put32 (b, l.versionTypeEntry + 4, subdirectory | 0x7ffffff0u); } },
        // Each level must have the kind of entry it expects: the offsets below lead to the
        // real version data if the subdirectory flag were ignored.
        { "type entry is a leaf", [=] (Bytes& b, const L& l)
          { put32 (b, l.versionTypeEntry + 4, rsrcOffset (l, l.nameDirectory)); } },
        { "name entry is a leaf", [=] (Bytes& b, const L& l)
          { put32 (b, l.nameEntry + 4, rsrcOffset (l, l.languageDirectory)); } },
        { "language entry is a subdirectory", [=] (Bytes& b, const L& l)
          { put32 (b, l.languageEntry + 4, subdirectory | rsrcOffset (l, l.dataEntry)); } },
        { "type subdirectory loops back to the root", [] (Bytes& b, const L& l)
          { put32 (b, l.versionTypeEntry + 4, subdirectory); } },
        { "name subdirectory loops back to itself", [=] (Bytes& b, const L& l)
          { put32 (b, l.nameEntry + 4, subdirectory | rsrcOffset (l, l.nameDirectory)); } },
        { "language entry is a subdirectory looping to itself", [=] (Bytes& b, const L& l)
          { put32 (b, l.languageEntry + 4, subdirectory | rsrcOffset (l, l.languageDirectory)); } },
        { "data entry past the end", [] (Bytes& b, const L& l)
          { put32 (b, l.languageEntry + 4, 0x7ffffff0u); } },
        { "version data RVA in no section", [] (Bytes& b, const L& l)
          { put32 (b, l.dataEntry, 0x9000); } },
        { "version data size past the section", [] (Bytes& b, const L& l)
          { put32 (b, l.dataEntry + 4, 0xffffffffu); } },
        { "version data too short for the fixed info", [] (Bytes& b, const L& l)
          { put32 (b, l.dataEntry + 4, 91); } },
        { "version block length 0", [] (Bytes& b, const L& l)
          { put16 (b, l.versionBlock, 0); } },
        { "version block longer than its resource", [] (Bytes& b, const L& l)
          { put16 (b, l.versionBlock, 0xffff); } },
        { "fixed info value length 0", [] (Bytes& b, const L& l)
          { put16 (b, l.versionBlock + 2, 0); } },
        { "wrong key", [] (Bytes& b, const L& l)
          { b[l.versionBlock + 6 + 2 * 14] = 'F'; } },
        { "bad fixed info signature", [] (Bytes& b, const L& l)
          { put32 (b, l.fixedInfo, 0xfeef04bcu); } },
    };

    for (const bool pe32Plus : { true, false })
    {
        for (const auto& c : cases)
        {
            Options options;
            options.pe32Plus = pe32Plus;
            L layout;
            // Built anew for each case, because the damage is done in place and must not carry
            // over to the next one.
            auto bytes = build (options, &layout);
            c.damage (bytes, layout);

            juce::MemoryInputStream memory (bytes.data(), bytes.size(), false);
            CountingInputStream counting (memory);

            EXPECT_EQ (readPeFileVersion (counting), juce::String()) << c.name << (pe32Plus ? " (PE32+)" : " (PE32)");
            // Believing the counts would break this limit: 65535 section headers of 40 bytes are
            // 2621400 bytes, and 131070 directory entries of 8 bytes are 1048560.
            EXPECT_LT (counting.bytesRequested, 4096) << c.name << (pe32Plus ? " (PE32+)" : " (PE32)");
        }
    }
}

TEST (PeVersion, ReadsOnlyTheBytesItNeedsOfLargeImage)
{
    // Move .rsrc 25 MB further into the file, as if a large code section came first.
    constexpr juce::int64 padding = 25 * 1024 * 1024;
    PeTestImage::Layout layout;
    auto image = PeTestImage::build ({}, &layout);
    // Only the file position of the section changes. Its RVA stays, so the addresses inside the
    // resources still resolve, and the header now names the place where the padded stream shows
    // .rsrc.
    put32 (image, layout.rsrcSectionHeader + PeTestImage::sectionRawPointer, (uint32_t) (layout.rsrc + padding));

    // The split is exactly the start of .rsrc: the headers stay where they were and the whole
    // section moves by the padding.
    PaddedImageStream padded (std::move (image), layout.rsrc, padding);
    CountingInputStream counting (padded);
    counting.setPosition (12345); // offsets count from the start, not from where the caller left the stream

    EXPECT_EQ (readPeFileVersion (counting), "4.2.0.0");
    // The stream is over 26 million bytes long, so the limit holds only if the reader seeks from
    // header to header.
    EXPECT_LT (counting.bytesRequested, 4096);
}

TEST (PeVersion, ReadsPluginFileOnDisk)
{
    ScratchFolder scratch;
    const auto plugin = scratch.folder.getChildFile ("Fernwick4.clap");
    const auto image = PeTestImage::build ({});
    ASSERT_TRUE (plugin.replaceWithData (image.data(), image.size()));

    EXPECT_EQ (readPeFileVersion (plugin), "4.2.0.0");
    EXPECT_EQ (readPluginFileVersion (plugin), "4.2.0.0");

    // A missing file, and a folder named like a plug-in file.
    const auto folder = scratch.folder.getChildFile ("Fernwick4.vst3");
    // A folder exists but cannot be read as a file, so a check for existence alone would not be
    // enough to tell it from a plug-in.
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& file : { scratch.folder.getChildFile ("missing.clap"), folder })
    {
        EXPECT_EQ (readPeFileVersion (file), juce::String()) << file.getFileName();
        EXPECT_EQ (readPluginFileVersion (file), juce::String()) << file.getFileName();
    }
}
