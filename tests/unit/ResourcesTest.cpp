/*
 * Checks the data built into the installer: the plug-in archives, the changelog, the icons and the
 * fonts. Each archive is looked at twice, once by parseArchive, which walks the raw ZIP headers
 * and gathers what breaks the expected layout, and once by unpacking it with JUCE and comparing
 * the files with those headers. The tables archiveCases and iconCases feed the parameterised
 * suites and are reused by the plain tests. Many expectations are exact sizes, counts and
 * versions, so replacing a resource means updating its numbers here.
 */
#include "../TestSupport.h"

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace TestSupport;

namespace
{
//==============================================================================
// The archives, read byte by byte: the install engine and the detection rely on
// the exact layout, which JUCE's reader would paper over.

uint16_t read16 (const uint8_t* p) { return (uint16_t) (p[0] | (p[1] << 8)); }
// Built from single bytes, so it works at unaligned addresses and whatever the machine's byte
// order: 50 4b 05 06 gives 0x06054b50. There is no bounds check; callers have to make sure four
// bytes are there.
uint32_t read32 (const uint8_t* p) { return (uint32_t) read16 (p) | ((uint32_t) read16 (p + 2) << 16); }

// The fields of one central directory header, kept as stored. The local header is compared with
// them while parsing and is not kept.
struct RawEntry
{
    std::string name;
    uint16_t madeBy = 0, needed = 0, flags = 0, method = 0, time = 0, date = 0;
    uint32_t crc = 0, compressedSize = 0, size = 0, externalAttributes = 0, localOffset = 0;
    uint16_t extraLength = 0, commentLength = 0, disk = 0, internalAttributes = 0;
};

struct RawArchive
{
    // In the order of the central directory. After an early return it holds only the entries read
    // up to then.
    std::vector<RawEntry> entries;
    std::vector<std::string> problems; // everything that breaks the layout
};

// Starts from the end record, follows it to the central directory and checks each entry's local
// header on the way. A missing record or header ends the parse, since nothing after it could be
// located; other differences are noted and the walk goes on, so one run reports as many as it can.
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

    // The end record gives the number of entries at byte 10, the size of the central directory at
    // 12 and its offset at 16.
    const auto* end = bytes + size - 22;
    const auto count = read16 (end + 10);
    const auto directorySize = read32 (end + 12);
    const auto directoryOffset = read32 (end + 16);

    // Both disk numbers must be 0, and the count of entries on this disk must equal the total
    // count.
    if (read16 (end + 4) != 0 || read16 (end + 6) != 0 || read16 (end + 8) != count)
        problem ("not a single-disk archive");

    if (read16 (end + 20) != 0)
        problem ("archive comment present");

    // Added in 64 bits, so that two large 32-bit values cannot wrap round to a matching sum. In an
    // archive of 1000 bytes, a directory of 78 bytes has to start at 900, because 900 + 78 = 978 =
    // 1000 - 22.
    if ((int64_t) directoryOffset + directorySize != size - 22)
        problem ("central directory does not end at the end record");

    // Two cursors run side by side: pos through the central headers, and expectedLocal through the
    // entry data at the front of the file, naming the offset where the next local header has to
    // be.
    uint32_t pos = directoryOffset;
    uint32_t expectedLocal = 0;

    for (int i = 0; i < count; ++i)
    {
        // The fixed part of a central header is 46 bytes; it has to fit before its fields are
        // read.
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
        // The name is not zero-terminated in the archive, so its length comes from the header.
        e.name.assign (reinterpret_cast<const char*> (c + 46), nameLength);
        // Name, extra field and comment follow the fixed part. For the CLAP entry, with a name of
        // 14 characters and neither of the others, the next header would start 60 bytes further
        // on.
        pos += 46u + nameLength + e.extraLength + e.commentLength;

        // The local header must repeat the central one: sizes and CRC up front,
        // since there are no data descriptors.
        const auto* l = bytes + e.localOffset;

        if (e.localOffset != expectedLocal)
            problem (e.name + ": entries are not back to back in archive order");

        // Entry data comes before the central directory, so the 30 fixed bytes of a local header
        // have to end at or before its start.
        if (e.localOffset + 30u > directoryOffset || read32 (l) != 0x04034b50)
        {
            problem (e.name + ": local header missing");
            return archive;
        }

        // The local header has lengths of its own, and these decide where the entry's data starts.
        // They are read separately so that a difference from the central header shows up.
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

        // The next entry begins right after this one's compressed data. A gap or an overlap is
        // reported at the next entry, or after the loop for the last one.
        expectedLocal = e.localOffset + 30u + localNameLength + localExtraLength + e.compressedSize;
        archive.entries.push_back (e);
    }

    // For an archive with one entry, this means 30 bytes, the name and the compressed data fill
    // the file exactly up to the directory.
    if (expectedLocal != directoryOffset)
        problem ("data between the last entry and the central directory");

    // The loop is driven by the entry count, so this catches a stored directory size that
    // disagrees with the headers walked.
    if (pos != directoryOffset + directorySize)
        problem ("central directory size does not match its headers");

    return archive;
}

//==============================================================================
constexpr int anySize = -1; // the plug-in binaries: size not fixed here

struct ExpectedEntry
{
    const char* name;
    bool isDirectory;
    // The unpacked size, or anySize where a rebuild may change it.
    int size;
};

struct ArchiveCase
{
    const char* name;
    const char* data;
    int size;
    // The exact size of the whole archive in bytes, which changes with nearly any rebuild.
    int expectedSize;
    std::vector<ExpectedEntry> entries;
    // Includes folders the archive has no entry for. The VST3 archive has 5 entries but unpacks to
    // 8 paths, because Resources, x86_64-win and the bundle folder itself come only from the paths
    // of the entries inside them.
    std::vector<juce::String> tree; // after extraction, as TestSupport::listTree gives it
    const char* binaryPath; // the plug-in binary inside the tree
};

const std::vector<ArchiveCase>& archiveCases()
{
    // Built on the first call and shared afterwards, so the references handed out stay valid for
    // the rest of the run.
    static const std::vector<ArchiveCase> cases {
        { "vst3",
          BinaryData::vst3_zip,
          BinaryData::vst3_zipSize,
          10862314,
          { { "Fernwick4.vst3\\Contents\\", true, 0 },
            { "Fernwick4.vst3\\desktop.ini", false, 80 },
            { "Fernwick4.vst3\\Plugin.ico", false, anySize },
            { "Fernwick4.vst3\\Contents\\Resources\\moduleinfo.json", false, anySize },
            { "Fernwick4.vst3\\Contents\\x86_64-win\\Fernwick4.vst3", false, anySize } },
          { "Fernwick4.vst3/",
            "Fernwick4.vst3/Contents/",
            "Fernwick4.vst3/Contents/Resources/",
            "Fernwick4.vst3/Contents/Resources/moduleinfo.json",
            "Fernwick4.vst3/Contents/x86_64-win/",
            "Fernwick4.vst3/Contents/x86_64-win/Fernwick4.vst3",
            "Fernwick4.vst3/Plugin.ico",
            "Fernwick4.vst3/desktop.ini" },
          "Fernwick4.vst3/Contents/x86_64-win/Fernwick4.vst3" },
        { "clap",
          BinaryData::clap_zip,
          BinaryData::clap_zipSize,
          10706277,
          { { "Fernwick4.clap", false, anySize } },
          { "Fernwick4.clap" },
          "Fernwick4.clap" },
        { "aax",
          BinaryData::aax_zip,
          BinaryData::aax_zipSize,
          10765367,
          { { "Fernwick4.aaxplugin\\Contents\\", true, 0 },
            { "Fernwick4.aaxplugin\\desktop.ini", false, 80 },
            { "Fernwick4.aaxplugin\\Plugin.ico", false, anySize },
            { "Fernwick4.aaxplugin\\Contents\\x64\\Fernwick4.aaxplugin", false, anySize } },
          { "Fernwick4.aaxplugin/",
            "Fernwick4.aaxplugin/Contents/",
            "Fernwick4.aaxplugin/Contents/x64/",
            "Fernwick4.aaxplugin/Contents/x64/Fernwick4.aaxplugin",
            "Fernwick4.aaxplugin/Plugin.ico",
            "Fernwick4.aaxplugin/desktop.ini" },
          "Fernwick4.aaxplugin/Contents/x64/Fernwick4.aaxplugin" },
    };
    return cases;
}

/** FILEVERSION and PRODUCTVERSION of a PE file's VS_FIXEDFILEINFO, found by its signature. */
struct FixedVersion
{
    bool found = false;
    // Each version takes two words: the MS word holds the first two numbers and the LS word the
    // last two, the earlier number in the upper 16 bits.
    uint32_t fileMS = 0, fileLS = 0, productMS = 0, productLS = 0;
};

FixedVersion findFixedVersion (const juce::MemoryBlock& file)
{
    auto* bytes = static_cast<const uint8_t*> (file.getData());

    // The structure is 52 bytes long and aligned to 4, hence the step. Adding 52 to i, rather than
    // subtracting it from the size, keeps a file shorter than that from wrapping round to a huge
    // limit. The first match wins.
    for (size_t i = 0; i + 52 <= file.getSize(); i += 4)
        if (read32 (bytes + i) == 0xfeef04bd)
            return { true, read32 (bytes + i + 8), read32 (bytes + i + 12), read32 (bytes + i + 16), read32 (bytes + i + 20) };

    return {};
}

// GoogleTest picks this up by its name and prints the case name in messages instead of the raw
// bytes of the structure.
void PrintTo (const ArchiveCase& c, std::ostream* os) { *os << c.name; }

class ResourcesArchiveTest : public ::testing::TestWithParam<ArchiveCase>
{
};

TEST_P (ResourcesArchiveTest, HeadersFollowTheInstallerLayoutFieldByField)
{
    const auto& c = GetParam();
    // Not fatal on purpose of the checks below: with a different size, the field checks still run
    // and show what changed.
    EXPECT_EQ (c.size, c.expectedSize);

    const auto archive = parseArchive (c.data, c.size);

    for (const auto& p : archive.problems)
        ADD_FAILURE() << p;

    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ (archive.entries.size(), c.entries.size());

    for (size_t i = 0; i < c.entries.size(); ++i)
    {
        const auto& e = archive.entries[i];
        const auto& expected = c.entries[i];
        SCOPED_TRACE (e.name);

        EXPECT_EQ (e.name, expected.name); // archive order and backslash separators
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
        // The upper seven bits of a DOS date count years from 1980, so 2026 is stored as 46.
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

            // Of the files, only desktop.ini has a size fixed in the table.
            if (expected.size != anySize)
            {
                EXPECT_EQ (e.size, (uint32_t) expected.size);
            }
        }
    }
}

TEST_P (ResourcesArchiveTest, ExtractsIntoExactlyTheBundleTree)
{
    const auto& c = GetParam();
    // The stream reads the embedded data in place and the ZipFile reads through the stream, so the
    // stream has to be declared first and outlive it.
    juce::MemoryInputStream stream (c.data, (size_t) c.size, false);
    juce::ZipFile zip (stream);
    ASSERT_EQ (zip.getNumEntries(), (int) c.entries.size());

    const auto archive = parseArchive (c.data, c.size);
    // The raw parse supplies the sizes and CRCs that the unpacked files are compared with below.
    ASSERT_EQ (archive.entries.size(), c.entries.size());

    TemporaryFolder destination;
    // JUCE maps the backslashes to folders on Linux itself; the install
    // engine depends on that.
    ASSERT_TRUE (zip.uncompressTo (destination.get()).wasOk());
    EXPECT_EQ (listTree (destination.get()), juce::StringArray (c.tree.data(), (int) c.tree.size()));

    // Every extracted file has the size and CRC its headers promise.
    for (const auto& e : archive.entries)
    {
        // Folder entries end in a backslash and have no content to compare.
        if (e.name.back() == '\\')
            continue;

        SCOPED_TRACE (e.name);
        juce::MemoryBlock bytes;
        // Entry names use backslashes and the lookup below the folder needs forward slashes. The
        // converted text is a temporary that lasts until the end of this statement, long enough
        // for the load.
        ASSERT_TRUE (destination[juce::String (e.name).replaceCharacter ('\\', '/').toRawUTF8()].loadFileAsData (bytes));
        EXPECT_EQ (bytes.getSize(), (size_t) e.size);
        // The CRC in a ZIP header covers the unpacked bytes, so this checks the inflated content
        // and not just its length.
        EXPECT_EQ (crc32 (0, static_cast<const Bytef*> (bytes.getData()), (uInt) bytes.getSize()), e.crc);
    }

    // The binary is a Windows DLL carrying this release's version resource,
    // which is what the installed-state detection reads back.
    juce::MemoryBlock binary;
    ASSERT_TRUE (destination[c.binaryPath].loadFileAsData (binary));
    // The PE offset is four bytes at 0x3c, which end at 0x40.
    ASSERT_GT (binary.getSize(), 0x40u);
    auto* b = static_cast<const uint8_t*> (binary.getData());
    EXPECT_EQ (read16 (b), 0x5a4d) << "MZ";
    const auto peOffset = read32 (b + 0x3c);
    // Six bytes are read from there, four of signature and two of machine type.
    ASSERT_LT (peOffset + 6u, binary.getSize());
    EXPECT_EQ (read32 (b + peOffset), 0x00004550u) << "PE signature";
    EXPECT_EQ (read16 (b + peOffset + 4), 0x8664) << "x64 machine";

    const auto version = findFixedVersion (binary);
    ASSERT_TRUE (version.found);
    // Version 4.2 is 0x00040002: 4 in the upper half and 2 in the lower. The LS words hold 0.0,
    // which makes 4.2.0.0.
    EXPECT_EQ (version.fileMS, (4u << 16) | 2u);
    EXPECT_EQ (version.fileLS, 0u);
    EXPECT_EQ (version.productMS, (4u << 16) | 2u);
    EXPECT_EQ (version.productLS, 0u);
}

// The prefix is empty, and the lambda names each test after its case. GoogleTest requires these
// names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (,
                          ResourcesArchiveTest,
                          ::testing::ValuesIn (archiveCases()),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

/** The files beside the binary in the VST3 and AAX bundles. */
TEST (ResourcesBundleFilesTest, DesktopIniIconAndModuleInfoAreWellFormed)
{
    for (const auto& c : archiveCases())
    {
        if (c.tree.size() == 1)
            continue; // the CLAP bundle is the binary alone

        SCOPED_TRACE (c.name);
        juce::MemoryInputStream stream (c.data, (size_t) c.size, false);
        juce::ZipFile zip (stream);
        TemporaryFolder destination;
        ASSERT_TRUE (zip.uncompressTo (destination.get()).wasOk());
        // The first path of the tree is the bundle folder, listed with a trailing slash that has
        // to come off: "Fernwick4.vst3/" becomes "Fernwick4.vst3".
        const auto bundle = destination.get().getChildFile (c.tree.front().dropLastCharacters (1));

        juce::MemoryBlock ini;
        ASSERT_TRUE (bundle.getChildFile ("desktop.ini").loadFileAsData (ini));
        // This text with its CR LF line ends is exactly the 80 bytes the archive table gives for
        // desktop.ini.
        EXPECT_EQ (ini.toString(), "[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\nIconFile=Plugin.ico\r\nIconIndex=0\r\n");

        // Icon directory: 16, 32 and 48 px as 32-bit bitmaps, 256 px as PNG.
        juce::MemoryBlock ico;
        ASSERT_TRUE (bundle.getChildFile ("Plugin.ico").loadFileAsData (ico));
        auto* p = static_cast<const uint8_t*> (ico.getData());
        // A header of 6 bytes and four records of 16 make 70 bytes, which have to be there before
        // the fields are read.
        ASSERT_GE (ico.getSize(), 6u + 4 * 16);
        // The header holds a reserved 0, the type, where 1 means icon, and the number of images.
        EXPECT_EQ (read16 (p), 0);
        EXPECT_EQ (read16 (p + 2), 1);
        ASSERT_EQ (read16 (p + 4), 4);
        const int sizes[] = { 16, 32, 48, 256 };

        for (int i = 0; i < 4; ++i)
        {
            const auto* dir = p + 6 + 16 * i;
            const auto length = read32 (dir + 8), offset = read32 (dir + 12);
            SCOPED_TRACE (sizes[i]);
            // The width is a single byte, and 256 is stored as 0: 256 & 0xff is 0, while 48 stays
            // 48.
            EXPECT_EQ (dir[0], sizes[i] & 0xff);
            EXPECT_EQ (read16 (dir + 6), 32) << "32 bits per pixel";
            // The sum is taken in size_t, so that offset and length are not added in 32 bits,
            // where they could wrap round.
            ASSERT_LE ((size_t) offset + length, ico.getSize());

            if (sizes[i] == 256)
            {
                // The eight bytes that open a PNG file, in place of a bitmap header.
                EXPECT_EQ (memcmp (p + offset, "\x89PNG\r\n\x1a\n", 8), 0);
            }
            else
            {
                EXPECT_EQ (read32 (p + offset), 40u) << "BITMAPINFOHEADER";
                EXPECT_EQ (read32 (p + offset + 4), (uint32_t) sizes[i]);
                EXPECT_EQ (read32 (p + offset + 8), (uint32_t) sizes[i] * 2) << "colour and mask halves";
                EXPECT_EQ (read16 (p + offset + 14), 32);
            }
        }

        // Wrapped in std::string to compare the text; two char pointers would only compare
        // addresses.
        if (c.name == std::string ("vst3"))
        {
            // If the file is missing or does not parse, the result is a void value whose
            // properties come back empty, so the checks below fail instead of crashing.
            const auto info = juce::JSON::parse (bundle.getChildFile ("Contents/Resources/moduleinfo.json"));
            EXPECT_EQ (info["Name"].toString(), "Fernwick4");
            EXPECT_EQ (info["Version"].toString(), "4.2.0");
            EXPECT_EQ (info["Factory Info"]["Vendor"].toString(), "Quillfen");
            EXPECT_GE (info["Classes"].size(), 1);
        }
    }
}

//==============================================================================
juce::StringArray changelogLines (bool& endsWithLineBreak)
{
    const juce::String text (BinaryData::CHANGELOG_md, (size_t) BinaryData::CHANGELOG_mdSize);
    juce::StringArray lines;
    // Splits at LF only, so each line keeps its CR. The empty set of quote characters matters:
    // otherwise a quotation mark in the text could hide a line break.
    lines.addTokens (text, "\n", {});
    endsWithLineBreak = text.endsWith ("\r\n");

    // Text that ends with a line break leaves an empty piece after it: "a\r\nb\r\n" splits into
    // three, of which two are lines.
    if (endsWithLineBreak)
        lines.remove (lines.size() - 1);

    return lines;
}

TEST (ResourcesChangelogTest, IsUtf8WithoutByteOrderMarkAndCrLfLineEnds)
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (BinaryData::CHANGELOG_md);
    const auto size = BinaryData::CHANGELOG_mdSize;
    // The byte-order mark test reads the first three bytes.
    ASSERT_GT (size, 3);
    EXPECT_FALSE (bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf) << "byte-order mark";
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (BinaryData::CHANGELOG_md, size));

    // Checks the pairs from both sides, so a lone LF and a lone CR are each found, also at the
    // first and last byte.
    for (int i = 0; i < size; ++i)
    {
        if (bytes[i] == '\n')
        {
            EXPECT_TRUE (i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
        }
        else if (bytes[i] == '\r')
        {
            EXPECT_TRUE (i + 1 < size && bytes[i + 1] == '\n') << "lone CR at byte " << i;
        }
    }

    bool endsWithLineBreak = false;
    const auto lines = changelogLines (endsWithLineBreak);
    EXPECT_TRUE (endsWithLineBreak);
    // The title, a blank line, the version heading, another blank line and 36 items.
    EXPECT_EQ (lines.size(), 40);
}

TEST (ResourcesChangelogTest, TitleKeepsItsEmDashWhenDecodedAsTheScreenDoes)
{
    const auto text = juce::String::createStringFromData (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
    const auto title = text.upToFirstOccurrenceOf ("\r\n", false, false);
    EXPECT_EQ (title, juce::String (juce::CharPointer_UTF8 ("# Fernwick4 \xe2\x80\x94 Changelog")));
    // "# Fernwick4 " takes characters 0 to 11, so the dash is at 12. Had the UTF-8 been read byte
    // by byte, three characters would stand in its place.
    EXPECT_EQ (title[12], (juce::juce_wchar) 0x2014);
}

TEST (ResourcesChangelogTest, HoldsOneVersionWithThirtySixItemsAndTheirLabels)
{
    bool endsWithLineBreak = false;
    auto lines = changelogLines (endsWithLineBreak);
    // Fatal, because the lines are indexed directly below.
    ASSERT_EQ (lines.size(), 40);

    for (auto& line : lines)
        line = line.trimCharactersAtEnd ("\r");

    EXPECT_EQ (lines[1], "");
    EXPECT_EQ (lines[2], "## v4.2.0");
    EXPECT_EQ (lines[3], "");

    std::map<juce::String, int> labels;
    int items = 0, backQuotedPaths = 0;

    // Items start after the title, the version heading and their blank lines. Every line from here
    // to the end has to be one, with no blank lines between.
    for (int i = 4; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        EXPECT_TRUE (line.startsWith ("- ")) << "line " << (i + 1) << ": " << line;
        items += line.startsWith ("- ") ? 1 : 0;

        if (line.startsWith ("- **"))
            labels[line.fromFirstOccurrenceOf ("- **", false, false).upToFirstOccurrenceOf ("**", false, false)]++;

        // Looks only at the first quoted piece of a line, so a line adds at most 1.
        const auto quoted = line.fromFirstOccurrenceOf ("`", false, false).upToFirstOccurrenceOf ("`", false, false);
        backQuotedPaths += line.containsChar ('`') && quoted.containsChar ('/') ? 1 : 0;
    }

    EXPECT_EQ (items, 36);
    // The labels add up to 24, so 12 of the 36 items have none.
    EXPECT_EQ (labels, (std::map<juce::String, int> { { "Fix:", 20 }, { "CLAP:", 2 }, { "macOS:", 1 }, { "iOS:", 1 } }));
    EXPECT_EQ (backQuotedPaths, 1);
}

//==============================================================================
struct IconCase
{
    const char* name;
    const char* data;
    int size;
    // Also used to choose cases: the layout test below takes only those with "0 0 32 32".
    const char* viewBox;
};

const IconCase iconCases[] = {
    { "icon_aax", BinaryData::icon_aax_svg, BinaryData::icon_aax_svgSize, "0 0 32 32" },
    { "icon_auv2", BinaryData::icon_auv2_svg, BinaryData::icon_auv2_svgSize, "0 0 32 32" },
    { "icon_auv3", BinaryData::icon_auv3_svg, BinaryData::icon_auv3_svgSize, "0 0 32 32" },
    { "icon_clap", BinaryData::icon_clap_svg, BinaryData::icon_clap_svgSize, "0 0 32 32" },
    { "icon_discord", BinaryData::icon_discord_svg, BinaryData::icon_discord_svgSize, "0 0 256 256" },
    { "icon_eula", BinaryData::icon_eula_svg, BinaryData::icon_eula_svgSize, "0 0 256 256" },
    { "icon_help", BinaryData::icon_help_svg, BinaryData::icon_help_svgSize, "0 0 256 256" },
    { "icon_install", BinaryData::icon_install_svg, BinaryData::icon_install_svgSize, "0 0 256 256" },
    { "icon_lv2", BinaryData::icon_lv2_svg, BinaryData::icon_lv2_svgSize, "0 0 32 32" },
    { "icon_mail", BinaryData::icon_mail_svg, BinaryData::icon_mail_svgSize, "0 0 256 256" },
    { "icon_manual", BinaryData::icon_manual_svg, BinaryData::icon_manual_svgSize, "0 0 256 256" },
    { "icon_success", BinaryData::icon_success_svg, BinaryData::icon_success_svgSize, "0 0 256 256" },
    { "icon_vst3", BinaryData::icon_vst3_svg, BinaryData::icon_vst3_svgSize, "0 0 32 32" },
    { "icon_warning", BinaryData::icon_warning_svg, BinaryData::icon_warning_svgSize, "0 0 256 256" },
    { "icon_web", BinaryData::icon_web_svg, BinaryData::icon_web_svgSize, "0 0 256 256" },
    { "icon_changelog", BinaryData::icon_changelog_svg, BinaryData::icon_changelog_svgSize, "0 0 256 256" },
    { "logo_quillfen", BinaryData::logo_quillfen_svg, BinaryData::logo_quillfen_svgSize, "0 0 1000 131" },
};

void PrintTo (const IconCase& c, std::ostream* os) { *os << c.name; }

/** The drawable's view box painted into a transparent image the given number of pixels wide. */
juce::Image paint (juce::Drawable& drawable, const juce::String& viewBox, int width)
{
    // Only width and height are used, the third and fourth numbers; the origin is taken to be 0,
    // 0, as in every box in the table.
    const auto box = juce::StringArray::fromTokens (viewBox, " ", {});
    const juce::Rectangle<float> area (0, 0, box[2].getFloatValue(), box[3].getFloatValue());
    // The height follows the shape of the box. The logo, 1000 by 131, painted 256 wide comes out
    // at 33.5 and is rounded to 34 pixels. The image starts out cleared, so pixels nothing is
    // drawn on stay transparent.
    juce::Image image (juce::Image::ARGB, width, juce::roundToInt ((float) width * area.getHeight() / area.getWidth()), true);
    juce::Graphics g (image);
    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (area, image.getBounds().toFloat());
    drawable.draw (g, 1.0f, fit);
    return image;
}

class ResourcesIconTest : public ::testing::TestWithParam<IconCase>
{
};

TEST_P (ResourcesIconTest, ParsesWithJuceAndDrawsOnlyInTheRecolouredInk)
{
    const auto& c = GetParam();
    const auto xml = juce::parseXML (juce::String::createStringFromData (c.data, c.size));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), c.viewBox);
    // Finds only a text element directly below the root.
    EXPECT_EQ (xml->getChildByName ("text"), nullptr);

    auto drawable = juce::Drawable::createFromImageData (c.data, (size_t) c.size);
    ASSERT_NE (drawable, nullptr);
    // The screen swaps opaque black for its ink colour; anything drawn in
    // another colour would survive the swap and show up wrongly.
    drawable->replaceColour (juce::Colours::black, juce::Colour (0xffff0000));
    const auto image = paint (*drawable, c.viewBox, 256);

    int inked = 0, stray = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() > 0)
            {
                // Smoothed edges are partly transparent. They do not count as ink here, but their
                // colour is still checked for strays.
                inked += pixel.getAlpha() == 0xff ? 1 : 0;
                stray += (pixel.getGreen() > 8 || pixel.getBlue() > 8) ? 1 : 0;
            }

    // Guards against an icon that parses but draws next to nothing, in which case the stray count
    // would pass without proving anything.
    EXPECT_GT (inked, 400);
    EXPECT_EQ (stray, 0);
}

INSTANTIATE_TEST_SUITE_P (,
                          ResourcesIconTest,
                          ::testing::ValuesIn (iconCases),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST (ResourcesIconLayoutTest, FormatIconsShowOnlyTheirVisibleLayerOverAFull32Square)
{
    for (const auto& c : iconCases)
    {
        if (juce::String (c.viewBox) != "0 0 32 32")
            continue;

        SCOPED_TRACE (c.name);
        const auto xml = juce::parseXML (juce::String::createStringFromData (c.data, c.size));
        ASSERT_NE (xml, nullptr);
        EXPECT_NE (xml->getChildByName ("style"), nullptr);

        int hiddenLayers = 0;

        // Looks at the groups directly below the root and matches the style text as written,
        // without a space after the colon.
        for (auto* layer : xml->getChildWithTagNameIterator ("g"))
            hiddenLayers += layer->getStringAttribute ("style").contains ("display:none") ? 1 : 0;

        EXPECT_GE (hiddenLayers, 1);

        // The transparent square keeps the drawable's bounds at the whole view
        // box, so every format icon lines up the same way in its row.
        auto drawable = juce::Drawable::createFromImageData (c.data, (size_t) c.size);
        ASSERT_NE (drawable, nullptr);
        // Compared exactly: bounds that shrank to the visible shape would fail.
        EXPECT_EQ (drawable->getDrawableBounds(), juce::Rectangle<float> (0, 0, 32, 32));

        // A hidden layer drawn by mistake would fill the corners.
        const auto image = paint (*drawable, c.viewBox, 32);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (31, 31).getAlpha(), 0);
    }
}

TEST (ResourcesIconLayoutTest, StatusDiscsCarryTheirMarkAsAHole)
{
    // Recoloured, the disc takes the colour and the mark shows what is beneath.
    struct Probe
    {
        const char* data;
        int size;
        // Painted 256 pixels wide, the view box maps one to one, so these are pixel positions too.
        juce::Point<int> onMark, onDisc; // in the 256 x 256 view box
    };

    const Probe probes[] = {
        { BinaryData::icon_warning_svg, BinaryData::icon_warning_svgSize, { 128, 100 }, { 60, 128 } },
        { BinaryData::icon_warning_svg, BinaryData::icon_warning_svgSize, { 128, 192 }, { 196, 128 } },
        { BinaryData::icon_success_svg, BinaryData::icon_success_svgSize, { 110, 172 }, { 128, 60 } },
    };

    for (const auto& p : probes)
    {
        auto drawable = juce::Drawable::createFromImageData (p.data, (size_t) p.size);
        ASSERT_NE (drawable, nullptr);
        drawable->replaceColour (juce::Colours::black, juce::Colours::orange);
        const auto image = paint (*drawable, "0 0 256 256", 256);
        // Alpha 0 shows that the mark is cut out of the disc, not painted on it in another colour.
        EXPECT_EQ (image.getPixelAt (p.onMark.x, p.onMark.y).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (p.onDisc.x, p.onDisc.y), juce::Colours::orange);
    }
}

//==============================================================================
uint16_t readBig16 (const uint8_t* p) { return (uint16_t) ((p[0] << 8) | p[1]); }
// Font files store numbers with the high byte first, unlike the ZIP, PE and icon data read above.
uint32_t readBig32 (const uint8_t* p) { return ((uint32_t) readBig16 (p) << 16) | readBig16 (p + 2); }

/** The start of an sfnt table, or nullptr. */
const uint8_t* findFontTable (const char* data, int size, const char* tag)
{
    auto* bytes = reinterpret_cast<const uint8_t*> (data);
    // The number of tables is at byte 4. The records start at byte 12 and take 16 bytes each, with
    // the tag first, the table's offset at 8 and its length at 12.
    const auto count = readBig16 (bytes + 4);

    for (int i = 0; i < count && 12 + 16 * (i + 1) <= size; ++i)
    {
        const auto* record = bytes + 12 + 16 * i;

        // The sum is done in 64 bits, so a large offset and length cannot wrap round. A table that
        // reaches past the end of the data counts as not found.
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
        // The style name the font reports, which for the semibold file is "Bold".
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
        // The hhea values are signed and the OS/2 ones are not. A descent of 250 is stored as -250
        // in hhea and as 250 in OS/2, hence the minus sign below. Without the cast to int16_t,
        // -250 would be read as 65286.
        EXPECT_EQ ((int) readBig16 (os2 + 74), (int) (int16_t) readBig16 (hhea + 4)) << "usWinAscent";
        EXPECT_EQ ((int) readBig16 (os2 + 76), -(int) (int16_t) readBig16 (hhea + 6)) << "usWinDescent";
    }
}
} // namespace
