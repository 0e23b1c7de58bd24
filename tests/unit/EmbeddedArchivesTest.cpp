/*
 * Checks the plug-in archives embedded in the program on three levels: the raw zip headers, the
 * bytes against the product's archive file, and the bundle tree that extraction produces. Each
 * test runs once per row of archiveCases. parseArchive collects layout problems as text instead of
 * asserting, and the header test turns each into a failure. The extraction test then reads the
 * plug-in binary's version with findFixedVersion. Where values belong to the demo product alone,
 * the tests skip for other products after the general checks have run.
 */
#include "../TestSupport.h"
#include "EmbeddedArchiveCases.h"
#include "installer/core/ZipCatalog.h"

#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace EmbeddedArchiveCases;
using namespace TestSupport;

namespace
{
// The archives, read byte by byte: the install engine and the detection rely on
// the exact layout, which JUCE's reader would paper over. This reader is the
// test's own, not ZipCatalog, so that the header check does not measure the
// installer's reading against itself.

struct RawEntry
{
    std::string name;
    uint16_t madeBy = 0, needed = 0, flags = 0, method = 0, time = 0, date = 0;
    uint32_t crc = 0, compressedSize = 0, size = 0, externalAttributes = 0, localOffset = 0;
    uint16_t extraLength = 0, commentLength = 0, disk = 0, internalAttributes = 0;
};

// If a header is missing, parsing stops early, so entries may be shorter than the archive's own
// count; problems then says why.
struct RawArchive
{
    std::vector<RawEntry> entries;
    std::vector<std::string> problems; // everything that breaks the layout
};

// Reads the end record first, then walks the central directory and checks each entry's local
// header on the way. Deviations are noted and the walk goes on, but a missing record or header
// ends it, since the offsets after it would mean nothing.
RawArchive parseArchive (const char* data, int size)
{
    RawArchive archive;
    auto* bytes = reinterpret_cast<const uint8_t*> (data);
    auto problem = [&] (std::string text)
    { archive.problems.push_back (std::move (text)); };

    // No archive comment, so the end record is the last 22 bytes.
    if (size < 22 || read32 (bytes + size - 22) != 0x06054b50)
    {
        problem ("no end-of-central-directory record in the last 22 bytes");
        return archive;
    }

    const auto* end = bytes + size - 22;
    const auto count = read16 (end + 10);
    const auto directorySize = read32 (end + 12);
    const auto directoryOffset = read32 (end + 16);

    if (read16 (end + 4) != 0 || read16 (end + 6) != 0 || read16 (end + 8) != count)
        problem ("not a single-disk archive");

    if (read16 (end + 20) != 0)
        problem ("archive comment present");

    // Summed in 64 bits, because two large 32-bit values could wrap around and match by accident.
    if ((int64_t) directoryOffset + directorySize != size - 22)
        problem ("central directory does not end at the end record");

    // pos moves through the central headers while expectedLocal tracks where the next local header
    // must begin. Starting at 0 means nothing may stand before the first entry.
    uint32_t pos = directoryOffset;
    uint32_t expectedLocal = 0;

    for (int i = 0; i < count; ++i)
    {
        if (pos + 46 > (uint32_t) size || read32 (bytes + pos) != 0x02014b50)
        {
            problem ("central header " + std::to_string (i) + " missing");
            return archive;
        }

        const auto* c = bytes + pos;
        RawEntry e;
        e.madeBy = read16 (c + 4);
        e.needed = read16 (c + 6);
        e.flags = read16 (c + 8);
        e.method = read16 (c + 10);
        e.time = read16 (c + 12);
        e.date = read16 (c + 14);
        e.crc = read32 (c + 16);
        e.compressedSize = read32 (c + 20);
        e.size = read32 (c + 24);
        const auto nameLength = read16 (c + 28);
        e.extraLength = read16 (c + 30);
        e.commentLength = read16 (c + 32);
        e.disk = read16 (c + 34);
        e.internalAttributes = read16 (c + 36);
        e.externalAttributes = read32 (c + 38);
        e.localOffset = read32 (c + 42);
        e.name.assign (reinterpret_cast<const char*> (c + 46), nameLength);
        // A central header has 46 fixed bytes followed by the name, the extra field and the
        // comment, so all three lengths are needed to reach the next one.
        pos += 46u + nameLength + e.extraLength + e.commentLength;

        // The local header must repeat the central one: sizes and CRC up front,
        // since there are no data descriptors.
        const auto* l = bytes + e.localOffset;

        if (e.localOffset != expectedLocal)
            problem (e.name + ": entries are not back to back in archive order");

        if (e.localOffset + 30u > directoryOffset || read32 (l) != 0x04034b50)
        {
            problem (e.name + ": local header missing");
            return archive;
        }

        const auto localNameLength = read16 (l + 26);
        const auto localExtraLength = read16 (l + 28);

        if (read16 (l + 4) != e.needed || read16 (l + 6) != e.flags || read16 (l + 8) != e.method
            || read16 (l + 10) != e.time || read16 (l + 12) != e.date || read32 (l + 14) != e.crc
            || read32 (l + 18) != e.compressedSize || read32 (l + 22) != e.size)
            problem (e.name + ": local header differs from the central one");

        if (localExtraLength != 0)
            problem (e.name + ": local extra field");

        if (std::string (reinterpret_cast<const char*> (l + 30), localNameLength) != e.name)
            problem (e.name + ": local name differs");

        // A local header has 30 fixed bytes, then the name, the extra field and the data. In the
        // demo VST3 archive the first entry is a folder with a 24-character name and no data, so
        // the second must start at 0 + 30 + 24 = 54.
        expectedLocal = e.localOffset + 30u + localNameLength + localExtraLength + e.compressedSize;
        archive.entries.push_back (e);
    }

    // After the last entry, expectedLocal is the end of its data, which must be exactly where the
    // central directory starts.
    if (expectedLocal != directoryOffset)
        problem ("data between the last entry and the central directory");

    if (pos != directoryOffset + directorySize)
        problem ("central directory size does not match its headers");

    return archive;
}

/** FILEVERSION and PRODUCTVERSION of a PE file's VS_FIXEDFILEINFO, found by its signature. */
struct FixedVersion
{
    bool found = false;
    // Each number packs two version parts, the higher one in the upper 16 bits: MS holds the first
    // two parts and LS the last two.
    uint32_t fileMS = 0, fileLS = 0, productMS = 0, productLS = 0;
};

FixedVersion findFixedVersion (const juce::MemoryBlock& file)
{
    auto* bytes = static_cast<const uint8_t*> (file.getData());

    // Steps by four because the structure is aligned to 32 bits. The limit leaves room for all of
    // its 52 bytes, so the reads up to offset 20 stay inside the file, and a file shorter than
    // that gives found = false.
    for (size_t i = 0; i + 52 <= file.getSize(); i += 4)
        if (read32 (bytes + i) == 0xfeef04bd)
            return { true, read32 (bytes + i + 8), read32 (bytes + i + 12), read32 (bytes + i + 16), read32 (bytes + i + 20) };

    return {};
}

class ResourcesArchiveTest : public ::testing::TestWithParam<ArchiveCase>
{
};

TEST_P (ResourcesArchiveTest, HeadersFollowTheInstallerLayoutFieldByField)
{
    const auto& c = GetParam();
    const auto archive = parseArchive (c.data, c.size);

    for (const auto& p : archive.problems)
        ADD_FAILURE() << p;

    // The loop indexes both lists with the same i, so different lengths must stop the test here.
    ASSERT_EQ (archive.entries.size(), c.entries.size());

    for (size_t i = 0; i < c.entries.size(); ++i)
    {
        const auto& e = archive.entries[i];
        const auto& expected = c.entries[i];
        SCOPED_TRACE (e.name);

        EXPECT_EQ (e.name, expected.name.toStdString()); // archive order and backslash separators
        EXPECT_EQ (e.madeBy, 20) << "version made by 2.0, host MS-DOS";
        EXPECT_EQ (e.needed, 20);
        EXPECT_EQ (e.flags, 0) << "no encryption, no data descriptor";
        EXPECT_EQ (e.extraLength, 0);
        EXPECT_EQ (e.commentLength, 0);
        EXPECT_EQ (e.disk, 0);
        EXPECT_EQ (e.internalAttributes, 0);
        EXPECT_EQ (e.externalAttributes, 0u);
        EXPECT_EQ (e.time, archive.entries[0].time) << "one fixed build time for every entry";
        EXPECT_EQ (e.date, archive.entries[0].date);
        // A DOS date keeps the years since 1980 in its upper seven bits, so the shifted value must
        // be at least 46.
        EXPECT_GE (e.date >> 9, 2026 - 1980) << "a plausible DOS date";

        if (expected.isDirectory)
        {
            EXPECT_EQ (e.method, 0) << "directories are stored";
            EXPECT_EQ (e.size, 0u);
            EXPECT_EQ (e.compressedSize, 0u);
            EXPECT_EQ (e.crc, 0u);
        }
        else
        {
            EXPECT_EQ (e.method, 8) << "files are deflated";
            EXPECT_NE (e.name.back(), '\\');

            if (expected.size != anySize)
            {
                EXPECT_EQ (e.size, (uint32_t) expected.size);
            }
        }
    }

    // Skipping this late leaves the layout checks above in force for every product; only the exact
    // archive size is left out.
    if (! isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data";

    EXPECT_EQ (c.size, c.expectedSize);
}

// The assembler embeds the archive by its path; a stale copy (an object file
// kept from an older archive) would install the wrong plug-in.
TEST_P (ResourcesArchiveTest, IsTheProductsArchiveByteForByte)
{
    const auto& c = GetParam();
    juce::MemoryBlock file;
    ASSERT_TRUE (juce::File (QF_PRODUCT_FILES_DIR).getChildFile (juce::String (c.name) + ".zip").loadFileAsData (file));
    // Equal sizes must be certain before memcmp, which reads the same number of bytes from both
    // sides.
    ASSERT_EQ (file.getSize(), (size_t) c.size);
    EXPECT_EQ (std::memcmp (file.getData(), c.data, file.getSize()), 0);
    EXPECT_EQ (c.data[c.size], 0) << "a terminating zero, as every embedded file has";
}

TEST_P (ResourcesArchiveTest, ExtractsIntoExactlyTheBundleTree)
{
    const auto& c = GetParam();
    // The false makes the stream refer to the embedded data without copying it. The zip reader in
    // turn uses the stream by reference, so the stream is declared first and outlives it.
    juce::MemoryInputStream stream (c.data, (size_t) c.size, false);
    juce::ZipFile zip (stream);
    ASSERT_EQ (zip.getNumEntries(), (int) c.entries.size());

    // The same bytes are read a second time by the installer's own catalog, whose sizes and
    // checksums are then compared with the files that JUCE extracts.
    const ZipCatalog catalog (c.data, (size_t) c.size);
    ASSERT_TRUE (catalog.isValid());
    ASSERT_EQ (catalog.getEntries().size(), c.entries.size());

    TemporaryFolder destination;
    // JUCE maps the backslashes to folders on Linux itself; the install
    // engine depends on that.
    ASSERT_TRUE (zip.uncompressTo (destination.get()).wasOk());
    EXPECT_EQ (listTree (destination.get()), juce::StringArray (c.tree.data(), (int) c.tree.size()));

    // Every extracted file has the size and CRC its headers promise.
    for (const auto& e : catalog.getEntries())
    {
        // A name ending in a backslash is a folder, which has no bytes to load.
        if (e.name.endsWithChar ('\\'))
            continue;

        SCOPED_TRACE (e.name);
        juce::MemoryBlock bytes;
        // Entry names use backslashes, while the extracted tree has real folders, so the
        // separators are changed before the lookup.
        ASSERT_TRUE (destination[e.name.replaceCharacter ('\\', '/').toRawUTF8()].loadFileAsData (bytes));
        EXPECT_EQ ((juce::int64) bytes.getSize(), e.uncompressedSize);
        EXPECT_EQ (crc32 (0, static_cast<const Bytef*> (bytes.getData()), (uInt) bytes.getSize()), e.crc32);
    }

    // The binary is a Windows DLL carrying this release's version resource,
    // which is what the installed-state detection reads back.
    juce::MemoryBlock binary;
    ASSERT_TRUE (destination[c.binaryPath.toRawUTF8()].loadFileAsData (binary));
    // Makes the four-byte read at 0x3c safe to do, as it ends at 0x40.
    ASSERT_GT (binary.getSize(), 0x40u);
    auto* b = static_cast<const uint8_t*> (binary.getData());
    EXPECT_EQ (read16 (b), 0x5a4d) << "MZ";
    const auto peOffset = read32 (b + 0x3c);
    // The signature takes four bytes and the machine type two more, so both reads below need six
    // bytes from peOffset on.
    ASSERT_LT (peOffset + 6u, binary.getSize());
    EXPECT_EQ (read32 (b + peOffset), 0x00004550u) << "PE signature";
    EXPECT_EQ (read16 (b + peOffset + 4), 0x8664) << "x64 machine";

    const auto version = findFixedVersion (binary);
    ASSERT_TRUE (version.found);

    if (! isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data";

    EXPECT_EQ (version.fileMS, (4u << 16) | 2u);
    EXPECT_EQ (version.fileLS, 0u);
    EXPECT_EQ (version.productMS, (4u << 16) | 2u);
    EXPECT_EQ (version.productLS, 0u);
}

// The prefix is left empty and the archive's short name becomes the suffix, so a failing case is
// listed by name, such as vst3, and not by number.
INSTANTIATE_TEST_SUITE_P (,
                          ResourcesArchiveTest,
                          ::testing::ValuesIn (archiveCases()),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });
} // namespace
