#include "installer/core/InstallEngine.h"
#include "../TestSupport.h"
#include "PermissionsBind.h"
#include "installer/core/Detection.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "installer/core/ZipCatalog.h"
#include "platform/CommonDataFolder.h"
#include "platform/FileLock.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TestSupport;

namespace
{
const auto embedded = EmbeddedResources::getFormatArchives();
const auto product = runTimeProductName(); // the embedded archives' product

juce::File bundleIn (const juce::File& folder, int format, const juce::String& productName = product)
{
    return makeBundleFile (folder, productName, format);
}

bool install (int format, const juce::File& bundle)
{
    return InstallEngine::installBundle (embedded[(size_t) format], bundle).succeeded();
}

// An old bundle that differs from what the archive installs.
void placeOldVst3 (const juce::File& folder)
{
    folder.getChildFile (versionFilePath (PluginFormat::VST3)).create();
    folder.getChildFile (versionFilePath (PluginFormat::VST3)).replaceWithText ("old binary");
    folder.getChildFile (product + ".vst3/old-only.txt").replaceWithText ("left from 4.1");
}

// A bundle's whole content: each file's bytes by its path in a folder bundle, or the one file's.
std::map<juce::String, std::string> contentOf (const juce::File& bundle)
{
    if (bundle.isDirectory() && ! bundle.isSymbolicLink())
        return snapshotTree (bundle);

    juce::MemoryBlock bytes;

    if (! bundle.existsAsFile() || bundle.isSymbolicLink() || ! bundle.loadFileAsData (bytes))
        return {};

    return { { "", std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()) } };
}

// The tree the embedded VST3 archive holds, every folder listed, as listTree
// lists an installed one: the stand-ins' tree, or a maker's own. Read at first
// use, not while the program loads: JUCE's stream bookkeeping is not set up then.
const juce::StringArray& vst3Tree()
{
    static const juce::StringArray tree = []
    {
        const auto& archive = embedded[PluginFormat::VST3];
        juce::MemoryInputStream stream (archive.data, archive.size, false);
        juce::ZipFile zip (stream);
        juce::StringArray paths;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            auto name = zip.getEntry (i)->filename.replaceCharacter ('\\', '/');

            paths.addIfNotAlreadyThere (name); // a file, or a folder with its "/"

            for (name = name.trimCharactersAtEnd ("/"); name.containsChar ('/');)
            {
                name = name.upToLastOccurrenceOf ("/", false, false);
                paths.addIfNotAlreadyThere (name + "/");
            }
        }

        paths.sort (false);
        return paths;
    }();
    return tree;
}
} // namespace

TEST (InstallEngine, InstallsTheWholeTreeIntoAMissingFolderAndLeavesNoStagingBehind)
{
    TemporaryFolder root;
    const auto folder = root["not/yet/there"];

    ASSERT_TRUE (install (PluginFormat::VST3, bundleIn (folder, PluginFormat::VST3)));

    EXPECT_EQ (listTree (folder), vst3Tree());

    if (! isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data";

    EXPECT_EQ (detectInstallState (bundleIn (folder, PluginFormat::VST3), "Fernwick4", "4.2.0", PluginFormat::VST3).version, "4.2.0.0");
}

TEST (InstallEngine, ReinstallLeavesNoFileOfTheOldBundle)
{
    TemporaryFolder root;
    placeOldVst3 (root.get());

    ASSERT_TRUE (install (PluginFormat::VST3, bundleIn (root.get(), PluginFormat::VST3)));

    EXPECT_EQ (listTree (root.get()), vst3Tree());
}

TEST (InstallEngine, TheClapArchiveIsOneFileAndReplacesTheOldOne)
{
    TemporaryFolder root;
    const auto clap = root.get().getChildFile (bundlePath (PluginFormat::CLAP));
    clap.replaceWithText ("old clap");

    ASSERT_TRUE (install (PluginFormat::CLAP, bundleIn (root.get(), PluginFormat::CLAP)));

    EXPECT_EQ (listTree (root.get()), juce::StringArray (bundlePath (PluginFormat::CLAP)));
    EXPECT_NE (clap.loadFileAsString(), "old clap");

    if (! isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data";

    EXPECT_EQ (detectInstallState (clap, "Fernwick4", "4.2.0", PluginFormat::CLAP).state, InstallState::installed);
}

TEST (InstallEngine, AnUnderscoreProductInstallsUnderItsSpaceName)
{
    TemporaryFolder root;
    const auto name = makeRunTimeProductName ("Fern_Wick");

    ASSERT_TRUE (install (PluginFormat::AAX, bundleIn (root.get(), PluginFormat::AAX, name)));

    EXPECT_TRUE (root.get().getChildFile ("Fern Wick.aaxplugin/Contents/x64/" + product + ".aaxplugin").existsAsFile());
    EXPECT_FALSE (root.get().getChildFile (product + ".aaxplugin").exists());
}

TEST (InstallEngine, APassProcessesTheSelectionInFormatOrderAndDeselectsIt)
{
    TemporaryFolder root;
    std::array<juce::File, PluginFormat::count> bundles;

    for (int i = 0; i < PluginFormat::count; ++i)
        bundles[(size_t) i] = bundleIn (root.get(), i);

    // Nothing selected: nothing changes, and the pass still succeeds.
    std::array<bool, PluginFormat::count> selected {};
    auto result = InstallEngine::runPass (selected, bundles, embedded, false);
    EXPECT_TRUE (result.succeeded());
    EXPECT_TRUE (listTree (root.get()).isEmpty());

    // VST3 and AAX cannot be written (plain files where their folders must go); CLAP can.
    const auto blockedFolder = root["blocked"];
    blockedFolder.replaceWithText ("a file, not a folder");
    bundles[PluginFormat::VST3] = bundleIn (blockedFolder, PluginFormat::VST3);
    bundles[PluginFormat::AAX] = bundleIn (blockedFolder, PluginFormat::AAX);
    selected = { true, true, true };

    result = InstallEngine::runPass (selected, bundles, embedded, false);

    EXPECT_EQ (selected, (std::array<bool, PluginFormat::count> {}));
    EXPECT_EQ (result.failedFormats, juce::Array<int> ({ PluginFormat::VST3, PluginFormat::AAX }));
    EXPECT_EQ (result.describeFailure(), "Could not install VST3, AAX");
    EXPECT_TRUE (root.get().getChildFile (bundlePath (PluginFormat::CLAP)).existsAsFile());
    EXPECT_EQ (blockedFolder.loadFileAsString(), "a file, not a folder");
}

TEST (InstallEngine, UninstallRemovesOnlyTheSelectedBundles)
{
    TemporaryFolder root;
    ASSERT_TRUE (install (PluginFormat::VST3, bundleIn (root.get(), PluginFormat::VST3)));
    ASSERT_TRUE (install (PluginFormat::CLAP, bundleIn (root.get(), PluginFormat::CLAP)));

    std::array<juce::File, PluginFormat::count> bundles { bundleIn (root.get(), 0), bundleIn (root.get(), 1), juce::File() };
    std::array<bool, PluginFormat::count> selected { true, false, true }; // AAX: not installed, no folder

    const auto result = InstallEngine::runPass (selected, bundles, embedded, true);

    EXPECT_TRUE (result.succeeded());
    EXPECT_EQ (listTree (root.get()), juce::StringArray (bundlePath (PluginFormat::CLAP)));
}

TEST (InstallEngine, AnEmptyDestinationFailsAnInstall)
{
    std::array<juce::File, PluginFormat::count> bundles;
    std::array<bool, PluginFormat::count> selected { false, true, false };

    const auto result = InstallEngine::runPass (selected, bundles, embedded, false);

    EXPECT_EQ (result.describeFailure(), "Could not install CLAP");
}

TEST (InstallEngine, ACorruptEntryIsCaughtByItsChecksumAndTheOldBundleStays)
{
    TemporaryFolder root;
    placeOldVst3 (root.get());
    const auto before = snapshotTree (root.get());

    auto zip = makeZip ({ { "Fernwick4.vst3\\Contents\\", "" },
                          { "Fernwick4.vst3\\Contents\\x86_64-win\\Fernwick4.vst3", juce::String::repeatedString ("new binary ", 500) } });

    // Change the stored CRC-32 of the file entry in its central header: the
    // bytes inflate fine, but they are not the ones the archive promises.
    auto* bytes = static_cast<juce::uint8*> (zip.getData());
    bool patched = false;

    for (size_t i = zip.getSize() - 22; i-- > 0;)
    {
        if (bytes[i] == 0x50 && bytes[i + 1] == 0x4b && bytes[i + 2] == 0x01 && bytes[i + 3] == 0x02)
        {
            bytes[i + 16] ^= 0xff;
            patched = true;
            break;
        }
    }

    ASSERT_TRUE (patched);
    EXPECT_FALSE (InstallEngine::installBundle ({ zip.getData(), zip.getSize() }, bundleIn (root.get(), PluginFormat::VST3)));
    EXPECT_EQ (snapshotTree (root.get()), before);
}

TEST (InstallEngine, EntriesThatWouldLeaveTheBundleAreRefused)
{
    TemporaryFolder root;
    const auto zip = makeZip ({ { "Fernwick4.vst3\\..\\..\\escaped.txt", "x" } });

    EXPECT_FALSE (InstallEngine::installBundle ({ zip.getData(), zip.getSize() }, bundleIn (root["dest"], PluginFormat::VST3)));
    EXPECT_FALSE (root["escaped.txt"].exists());
    EXPECT_TRUE (listTree (root["dest"]).isEmpty());
}

TEST (InstallEngine, AWriteLimitReachedMidArchiveLeavesTheOldBundleByteIdentical)
{
    TemporaryFolder root;
    placeOldVst3 (root.get());
    const auto before = snapshotTree (root.get());
    const auto bundle = bundleIn (root.get(), PluginFormat::VST3);

    // Half the archive's largest file, and at most 2 MB, lets the small entries
    // through and stops the largest one midway, whatever the product's files weigh.
    juce::ZipFile zip (new juce::MemoryInputStream (embedded[PluginFormat::VST3].data, embedded[PluginFormat::VST3].size, false), true);
    juce::int64 largest = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        largest = juce::jmax (largest, zip.getEntry (i)->uncompressedSize);

    const auto limitBytes = (rlim_t) juce::jmin<juce::int64> (2 * 1024 * 1024, largest / 2);
    ASSERT_GT (limitBytes, 0u);

    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { limitBytes, limitBytes };
        setrlimit (RLIMIT_FSIZE, &limit);
        _exit (install (PluginFormat::VST3, bundle) ? 1 : 0);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "the pass reported success";
    EXPECT_EQ (snapshotTree (root.get()), before);
}

TEST (InstallEngine, RecoveryClearsWhatAKilledPassLeft)
{
    struct Case
    {
        const char* name;
        bool bundle, staging, aside, removal;
        const char* expectedBinary; // what the bundle holds afterwards; nullptr: no bundle
    };

    const Case cases[] = {
        { "staging only", false, true, false, false, nullptr },
        { "staging beside a bundle", true, true, false, false, "bundle" },
        { "aside without bundle is put back", false, false, true, false, "aside" },
        { "aside beside a whole bundle is dropped", true, false, true, false, "bundle" },
        { "half-removed bundle", false, false, false, true, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder root;
        const auto bundle = bundleIn (root.get(), PluginFormat::VST3);
        const auto place = [] (const juce::File& path, const char* content)
        {
            path.getChildFile ("Contents/x86_64-win").createDirectory();
            path.getChildFile ("Contents/x86_64-win/Fernwick4.vst3").replaceWithText (content);
        };

        if (c.bundle)
            place (bundle, "bundle");
        if (c.staging)
            place (InstallEngine::getStagingPath (bundle), "staging");
        if (c.aside)
            place (InstallEngine::getAsidePath (bundle), "aside");
        if (c.removal)
            place (InstallEngine::getRemovalPath (bundle), "removal");

        // Another product's leftovers are not this installer's to touch.
        const auto other = bundleIn (root.get(), PluginFormat::VST3, "Other");
        place (InstallEngine::getStagingPath (other), "other");
        place (InstallEngine::getAsidePath (other), "other");

        InstallEngine::recoverBundle (bundle);

        if (c.expectedBinary == nullptr)
            EXPECT_FALSE (bundle.exists());
        else
            EXPECT_EQ (bundle.getChildFile ("Contents/x86_64-win/Fernwick4.vst3").loadFileAsString(), c.expectedBinary);

        EXPECT_FALSE (InstallEngine::getStagingPath (bundle).exists());
        EXPECT_FALSE (InstallEngine::getAsidePath (bundle).exists());
        EXPECT_FALSE (InstallEngine::getRemovalPath (bundle).exists());
        EXPECT_TRUE (InstallEngine::getStagingPath (other).exists());
        EXPECT_TRUE (InstallEngine::getAsidePath (other).exists());
    }
}

TEST (InstallEngine, StagingAndAsideNamesAreHiddenAndNoPlugInExtension)
{
    const auto bundle = juce::File ("/p/Fernwick4.vst3");

    for (const auto& path : { InstallEngine::getStagingPath (bundle), InstallEngine::getAsidePath (bundle), InstallEngine::getRemovalPath (bundle) })
    {
        EXPECT_EQ (path.getParentDirectory(), bundle.getParentDirectory());
        EXPECT_TRUE (path.getFileName().startsWithChar ('.'));

        for (const char* extension : { ".vst3", ".clap", ".aaxplugin" })
            EXPECT_FALSE (path.getFileName().endsWith (extension)) << path.getFileName();
    }
}

//==============================================================================
// Exact extraction: an archive whose entries would land on one path is refused
// before anything is written, whatever was there before stays as it was.
TEST (InstallEngine, ArchivesWithTwoEntriesForOnePathAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, juce::String>> entries;
    };

    const Case cases[] = {
        { "one file twice", { { "Fernwick4.vst3\\desktop.ini", "FIRST-CONTENT" }, { "Fernwick4.vst3\\desktop.ini", "SECOND" } } },
        { "one file twice, other separators", { { "Fernwick4.vst3\\a\\b.txt", "FIRST" }, { "Fernwick4.vst3/a/b.txt", "SECOND" } } },
        { "a file, then a folder of its name", { { "Fernwick4.vst3\\Contents", "file" }, { "Fernwick4.vst3\\Contents\\", "" } } },
        { "a folder, then a file of its name", { { "Fernwick4.vst3\\Contents\\", "" }, { "Fernwick4.vst3\\Contents", "file" } } },
        { "a file, then a file below it", { { "Fernwick4.vst3\\Contents", "file" }, { "Fernwick4.vst3\\Contents\\x.txt", "x" } } },
        { "a file below, then a file of the folder's name", { { "Fernwick4.vst3\\Contents\\x.txt", "x" }, { "Fernwick4.vst3\\Contents", "file" } } },
        { "one folder twice", { { "Fernwick4.vst3\\Contents\\", "" }, { "Fernwick4.vst3\\Contents\\", "" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder root;
        placeOldVst3 (root.get());
        const auto before = snapshotTree (root.get());
        const auto zip = makeZip (c.entries);

        const auto outcome = InstallEngine::installBundle ({ zip.getData(), zip.getSize() }, bundleIn (root.get(), PluginFormat::VST3));

        EXPECT_EQ (outcome.failure, InstallEngine::Failure::damagedArchive);
        EXPECT_EQ (snapshotTree (root.get()), before);
    }
}

// The staging path is made new for every install: a leftover of this account's
// is cleared first, one that another account put there is refused, never reused.
TEST (InstallEngine, ALeftoverAtTheStagingNameIsClearedWhenOwnAndRefusedOtherwise)
{
    struct Case
    {
        const char* name;
        int format;
        std::function<void (const juce::File& staging, const juce::File& outside)> place;
        bool foreign; // owned by another account (needs root to make)
    };

    const auto fileWith = [] (const juce::File& path, const juce::File&)
    { path.replaceWithText ("FIRST-CONTENT, longer than the entry"); };
    const auto folderWith = [] (const juce::File& path, const juce::File&)
    { path.getChildFile ("Contents/stale.txt").create(); };
    const auto linkTo = [] (const juce::File& path, const juce::File& outside)
    { outside.createSymbolicLink (path, true); };

    const Case cases[] = {
        { "an own file", PluginFormat::CLAP, fileWith, false },
        { "an own folder", PluginFormat::VST3, folderWith, false },
        { "an own link", PluginFormat::CLAP, linkTo, false },
        { "another account's file", PluginFormat::CLAP, fileWith, true },
        { "another account's folder", PluginFormat::VST3, folderWith, true },
        { "another account's link", PluginFormat::VST3, linkTo, true },
    };

    TemporaryFolder reference;
    ASSERT_TRUE (install (PluginFormat::VST3, bundleIn (reference.get(), PluginFormat::VST3)));
    ASSERT_TRUE (install (PluginFormat::CLAP, bundleIn (reference.get(), PluginFormat::CLAP)));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.foreign && geteuid() != 0)
        {
            std::cout << "skipped (needs root to plant another account's file): " << c.name << std::endl;
            continue;
        }

        TemporaryFolder root;
        const auto folder = root["plugins"];
        folder.createDirectory();
        const auto outside = root["outside.txt"];
        outside.replaceWithText ("not the installer's");
        const auto bundle = bundleIn (folder, c.format);
        const auto staging = InstallEngine::getStagingPath (bundle);
        c.place (staging, outside);

        if (c.foreign)
        {
            ASSERT_EQ (std::system (("chown -hR 65534:65534 '" + staging.getFullPathName() + "'").toRawUTF8()), 0);
        }

        const auto outcome = InstallEngine::installBundle (embedded[(size_t) c.format], bundle);

        EXPECT_EQ (outside.loadFileAsString(), "not the installer's");

        if (c.foreign)
        {
            EXPECT_EQ (outcome.failure, InstallEngine::Failure::inTheWay);
            EXPECT_EQ (InstallEngine::describeFailure (outcome.failure), "a file this installer did not make is in the way");
            EXPECT_TRUE (staging.exists() || staging.isSymbolicLink());
            EXPECT_FALSE (bundle.exists());
        }
        else
        {
            EXPECT_TRUE (outcome.succeeded());
            EXPECT_FALSE (staging.exists() || staging.isSymbolicLink());
            EXPECT_TRUE (contentOf (bundle) == contentOf (bundleIn (reference.get(), c.format))) << "not the archive's bundle";
        }
    }
}

// Each installed file carries its entry's DOS time, read as local time, as JUCE's own extraction gives it.
TEST (InstallEngine, InstalledFilesKeepTheirEntriesModificationTimes)
{
    for (const int format : { PluginFormat::VST3, PluginFormat::CLAP, PluginFormat::AAX })
    {
        SCOPED_TRACE (PluginFormat::get (format).formatName);
        TemporaryFolder root, reference;
        ASSERT_TRUE (install (format, bundleIn (root.get(), format)));

        juce::ZipFile zip (new juce::MemoryInputStream (embedded[(size_t) format].data, embedded[(size_t) format].size, false), true);
        ASSERT_TRUE (zip.uncompressTo (reference.get(), true));
        int files = 0;

        for (const auto& entry : juce::RangedDirectoryIterator (reference.get(), true, "*", juce::File::findFiles))
        {
            const auto relative = entry.getFile().getRelativePathFrom (reference.get());
            EXPECT_EQ (root.get().getChildFile (relative).getLastModificationTime(), entry.getFile().getLastModificationTime()) << relative;
            ++files;
        }

        EXPECT_GT (files, 0);
    }

    TemporaryFolder root;
    const auto clap = root.get().getChildFile (bundlePath (PluginFormat::CLAP));
    const auto zip = makeZip ({ { bundlePath (PluginFormat::CLAP), "binary" } });
    ASSERT_TRUE (InstallEngine::installBundle ({ zip.getData(), zip.getSize() }, clap));
    EXPECT_EQ (clap.getLastModificationTime(), juce::Time (2026, 0, 1, 12, 0));
}

namespace
{
// The C library's time zone for one test: TZ set, and put back afterwards.
struct ScopedTimeZone
{
    explicit ScopedTimeZone (const char* zone)
    {
        if (const auto* old = std::getenv ("TZ"))
            saved = old, hadOne = true;

        setenv ("TZ", zone, 1);
        tzset();
    }

    ~ScopedTimeZone()
    {
        if (hadOne)
            setenv ("TZ", saved.c_str(), 1);
        else
            unsetenv ("TZ");

        tzset();
    }

    std::string saved;
    bool hadOne = false;
};
} // namespace

// One archive whose entries lie on both sides of clock changes, in a change's
// gap and out of range: each file gets what mktime makes of its DOS fields as
// local time, as JUCE's own extraction reads them, whichever entry came before.
TEST (InstallEngine, EntryTimesAcrossClockChangesAreReadAsLocalTime)
{
    const ScopedTimeZone zone ("Europe/Berlin");

    struct Stamp
    {
        int year, month, day, hours, minutes, seconds; // as DOS stores them: months 1-12
    };

    const Stamp stamps[] = {
        { 2026, 1, 10, 10, 0, 0 }, // winter time
        { 2026, 7, 10, 10, 0, 0 }, // summer time
        { 2026, 1, 11, 23, 59, 58 }, // winter again
        { 2026, 3, 29, 1, 59, 58 }, // just before the spring change
        { 2026, 3, 29, 2, 30, 0 }, // in its gap: no such local time
        { 2026, 3, 29, 3, 0, 0 }, // just after it
        { 2026, 10, 25, 1, 30, 0 }, // summer time on the day of the autumn change
        { 2026, 10, 25, 3, 30, 0 }, // winter time after it
        { 2026, 0, 12, 12, 0, 0 }, // month 0: out of range
        { 2027, 6, 1, 0, 0, 0 },
    };

    std::vector<std::pair<juce::String, juce::String>> entries;

    for (size_t i = 0; i < std::size (stamps); ++i)
        entries.push_back ({ "Times.vst3/f" + juce::String ((int) i), "bytes" });

    auto zip = makeZip (entries);
    auto* bytes = static_cast<juce::uint8*> (zip.getData());
    size_t next = 0;

    // The central directory's times are the ones read.
    for (size_t at = 0; at + 16 <= zip.getSize() && next < std::size (stamps); ++at)
    {
        if (juce::ByteOrder::littleEndianInt (bytes + at) != 0x02014b50)
            continue;

        const auto& s = stamps[next++];
        const auto time = (juce::uint16) ((s.hours << 11) | (s.minutes << 5) | (s.seconds / 2));
        const auto date = (juce::uint16) (((s.year - 1980) << 9) | (s.month << 5) | s.day);
        bytes[at + 12] = (juce::uint8) time, bytes[at + 13] = (juce::uint8) (time >> 8);
        bytes[at + 14] = (juce::uint8) date, bytes[at + 15] = (juce::uint8) (date >> 8);
    }

    ASSERT_EQ (next, std::size (stamps));

    TemporaryFolder root;
    const auto bundle = root["Times.vst3"];
    ASSERT_TRUE (InstallEngine::installBundle ({ zip.getData(), zip.getSize() }, bundle).succeeded());

    for (size_t i = 0; i < std::size (stamps); ++i)
    {
        const auto& s = stamps[i];
        const juce::Time expected (s.year, s.month - 1, s.day, s.hours, s.minutes, s.seconds);
        EXPECT_EQ (bundle.getChildFile ("f" + juce::String ((int) i)).getLastModificationTime(), expected)
            << s.year << "-" << s.month << "-" << s.day << " " << s.hours << ":" << s.minutes << ":" << s.seconds;
    }
}

// A bundle of more files and folders than the process may hold open at once:
// the pass holds them in groups below the limit, and every file arrives whole.
TEST (InstallEngine, ABundleOfMoreFilesThanTheDescriptorLimitInstallsWhole)
{
    rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &saved), 0);

    std::vector<std::pair<juce::String, juce::String>> entries;

    for (int i = 0; i < 150; ++i)
        entries.push_back ({ "Many.vst3/Contents/own" + juce::String (i) + "/file", "a file in a folder of its own " + juce::String (i) });

    for (int i = 0; i < 150; ++i)
        entries.push_back ({ "Many.vst3/Contents/Resources/file" + juce::String (i), "one of many in one folder " + juce::String (i) });

    const auto zip = makeZip (entries);
    TemporaryFolder root;
    const auto bundle = root["plugins/Many.vst3"];

    rlimit tight = saved;
    tight.rlim_cur = juce::jmin<rlim_t> (saved.rlim_cur, 128);
    ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &tight), 0);
    const auto outcome = InstallEngine::installBundle ({ zip.getData(), zip.getSize() }, bundle);
    setrlimit (RLIMIT_NOFILE, &saved);

    ASSERT_TRUE (outcome.succeeded()) << InstallEngine::describeFailure (outcome.failure);
    const auto tree = snapshotTree (bundle.getParentDirectory());
    EXPECT_EQ (tree.size(), entries.size() + 153) << "every file, its folder, and Contents, Resources and the bundle";

    for (const auto& [name, content] : entries)
    {
        const auto found = tree.find (name);
        ASSERT_NE (found, tree.end()) << name;
        EXPECT_EQ (found->second, content.toStdString()) << name;
    }
}

// Only the staging name is this installer's alone: an old bundle, wherever it waits,
// may be another account's, and is replaced, removed or put back all the same.
TEST (InstallEngine, AnotherAccountsOldBundleIsReplacedRemovedAndPutBack)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the old bundle belongs to another account";

    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& bundle)> run;
        bool asideFromAKilledPass;
        const juce::StringArray expectedTree;
    };

    const Case cases[] = {
        { "install over it", [] (const juce::File& b)
          { return install (PluginFormat::VST3, b); },
          false,
          vst3Tree() },
        { "uninstall it", [] (const juce::File& b)
          { return InstallEngine::uninstallBundle (b).succeeded(); },
          false,
          {} },
        { "a start puts it back from aside", [] (const juce::File& b)
          { InstallEngine::recoverBundle (b); return true; },
          true,
          { product + ".vst3/", product + ".vst3/Contents/", product + ".vst3/Contents/x86_64-win/", product + ".vst3/Contents/x86_64-win/" + product + ".vst3", product + ".vst3/old-only.txt" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder root;
        placeOldVst3 (root.get());
        const auto bundle = bundleIn (root.get(), PluginFormat::VST3);

        if (c.asideFromAKilledPass)
        {
            ASSERT_TRUE (bundle.moveFileTo (InstallEngine::getAsidePath (bundle)));
        }

        ASSERT_EQ (std::system (("find '" + root.get().getFullPathName() + "' -mindepth 1 -exec chown -h 65534:65534 {} +").toRawUTF8()), 0);

        EXPECT_TRUE (c.run (bundle));
        EXPECT_EQ (listTree (root.get()), c.expectedTree);
    }
}

//==============================================================================
// Another account that may write in the destination folder keeps a link at the
// staging name, to a file or a folder that only root may write. Root's installs
// never write through it: each one installs the whole bundle (not a link) or
// fails with its reason, and nothing outside the destination changes.
TEST (InstallEngine, LinksAnotherAccountPlantsAtTheStagingNameAreNeverFollowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: another account plants the links";

    struct Case
    {
        const char* name;
        int format;
        bool toFolder;
        bool recreated; // in a loop, all through the installs; else once, before them
    };

    const Case cases[] = {
        { "CLAP, a link to a file, planted once", PluginFormat::CLAP, false, false },
        { "CLAP, a link to a file, re-created in a loop", PluginFormat::CLAP, false, true },
        { "CLAP, a link to a folder, re-created in a loop", PluginFormat::CLAP, true, true },
        { "VST3, a link to a file, re-created in a loop", PluginFormat::VST3, false, true },
        { "VST3, a link to a folder, planted once", PluginFormat::VST3, true, false },
        { "VST3, a link to a folder, re-created in a loop", PluginFormat::VST3, true, true },
    };

    TemporaryFolder reference;

    for (const int format : { PluginFormat::VST3, PluginFormat::CLAP })
        ASSERT_TRUE (install (format, bundleIn (reference.get(), format)));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder root;
        const auto rootOnly = root["root-only"];
        rootOnly.getChildFile ("folder").createDirectory();
        rootOnly.getChildFile ("secret.txt").replaceWithText ("root's own");
        chmod (rootOnly.getFullPathName().toRawUTF8(), 0700);
        chmod (rootOnly.getChildFile ("secret.txt").getFullPathName().toRawUTF8(), 0600);
        const auto before = snapshotTree (rootOnly);
        const auto target = rootOnly.getChildFile (c.toFolder ? "folder" : "secret.txt");

        const auto folder = root["shared"];
        folder.createDirectory();
        chmod (folder.getFullPathName().toRawUTF8(), 0777);
        const auto bundle = bundleIn (folder, c.format);
        const auto stagingName = InstallEngine::getStagingPath (bundle).getFileName();

        // The other account reaches the folder through a handle opened before it
        // dropped root: the test's own folders above it stay private.
        const auto other = fork();
        ASSERT_GE (other, 0);

        if (other == 0)
        {
            const int dir = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);

            if (dir < 0 || setgid (65534) != 0 || setuid (65534) != 0)
                _exit (3);

            do
            {
                renameat (dir, stagingName.toRawUTF8(), dir, ".taken");
                symlinkat (target.getFullPathName().toRawUTF8(), dir, stagingName.toRawUTF8());
            } while (c.recreated);

            _exit (0);
        }

        if (! c.recreated)
        {
            int status = 0;
            ASSERT_EQ (waitpid (other, &status, 0), other);
            ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
        }

        const int runs = c.recreated ? 15 : 1;
        int installed = 0;

        for (int run = 0; run < runs; ++run)
        {
            const auto outcome = InstallEngine::installBundle (embedded[(size_t) c.format], bundle);

            if (outcome.succeeded())
            {
                ++installed;
                EXPECT_FALSE (bundle.isSymbolicLink()) << "run " << run << " made the bundle a link to " << bundle.getLinkedTarget().getFullPathName();
                EXPECT_TRUE (contentOf (bundle) == contentOf (bundleIn (reference.get(), c.format))) << "run " << run << ": not the archive's bundle";
            }
            else
            {
                EXPECT_TRUE (InstallEngine::describeFailure (outcome.failure).isNotEmpty());
            }
        }

        if (c.recreated)
        {
            kill (other, SIGKILL);
            waitpid (other, nullptr, 0);
        }

        std::cout << c.name << ": " << installed << " of " << runs << " installed" << std::endl;
        EXPECT_TRUE (snapshotTree (rootOnly) == before) << "a file or folder outside the destination changed";

        if (! c.recreated)
        {
            EXPECT_EQ (installed, 0) << "another account's link was taken as this installer's own";
        }
    }
}

// A lock file that is not a regular file (a pipe, a folder, a link) or cannot be
// made fails the format with its reason: no hang, and never a pass without the lock.
TEST (InstallEngine, ALockPathThatCannotServeFailsTheFormatWithItsReason)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& lock)> place;
        const char* reason;
    };

    const Case cases[] = {
        { "a named pipe", [] (const juce::File& lock)
          { mkfifo (lock.getFullPathName().toRawUTF8(), 0666); },
          "the lock for VST3 cannot be used: it is not a regular file" },
        { "a folder", [] (const juce::File& lock)
          { lock.createDirectory(); },
          "the lock for VST3 cannot be used: it is not a regular file" },
        { "a link to a regular file", [] (const juce::File& lock)
          { lock.getSiblingFile ("elsewhere").create(); lock.getSiblingFile ("elsewhere").createSymbolicLink (lock, true); },
          "the lock for VST3 cannot be used: it is not a regular file" },
        { "a maker's folder that is a plain file", [] (const juce::File& lock)
          { lock.getParentDirectory().replaceWithText ("not a folder"); },
          "the lock for VST3 cannot be used: it cannot be created or opened" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const FreshHome home;
        const ScopedUserFolders freshLocks (home.home, home.config); // the maker's folder is broken on purpose
        const auto folder = home.root["plugins"];
        placeOldVst3 (folder);
        const auto before = snapshotTree (folder);
        const auto bundle = bundleIn (folder, PluginFormat::VST3);
        const auto lock = InstallEngine::getLockFile (bundle);
        lock.getParentDirectory().createDirectory();
        c.place (lock);

        // In a child, so that a hang shows as a failure instead of stopping the tests.
        int report[2];
        ASSERT_EQ (pipe (report), 0);
        const auto child = fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            alarm (20);
            const auto installed = InstallEngine::describeFailure (InstallEngine::installBundle (embedded[PluginFormat::VST3], bundle, 100).failure, "VST3");
            const auto removed = InstallEngine::describeFailure (InstallEngine::uninstallBundle (bundle, 100).failure, "VST3");
            const auto text = installed + "\n" + removed + "\n";
            (void) ! write (report[1], text.toRawUTF8(), text.getNumBytesAsUTF8());
            _exit (0);
        }

        close (report[1]);
        char buffer[1024] {};
        const auto n = read (report[0], buffer, sizeof (buffer) - 1);
        close (report[0]);
        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);

        EXPECT_TRUE (WIFEXITED (status)) << "the pass hung on the lock";
        EXPECT_EQ (juce::String::fromUTF8 (buffer, (int) juce::jmax ((ssize_t) 0, n)), c.reason + juce::String ("\n") + c.reason + "\n");
        EXPECT_EQ (snapshotTree (folder), before);
    }
}

// Lock files are made only by a pass that works on a bundle: a start that finds
// nothing to put right, or a removal of a bundle that is not there, makes none.
TEST (InstallEngine, ALockFileIsMadeOnlyWhenABundleIsWorkedOn)
{
    struct Case
    {
        const char* name;
        bool leftover; // a staging path from a killed pass
        std::function<void (const juce::File& bundle)> run;
        bool makesLock;
    };

    const Case cases[] = {
        { "a start with nothing to put right", false, [] (const juce::File& b)
          { InstallEngine::recoverBundle (b); },
          false },
        { "removing a bundle that is not there", false, [] (const juce::File& b)
          { EXPECT_TRUE (InstallEngine::uninstallBundle (b)); },
          false },
        { "a start that clears a staging path", true, [] (const juce::File& b)
          { InstallEngine::recoverBundle (b); },
          true },
        { "an install", false, [] (const juce::File& b)
          { EXPECT_TRUE (install (PluginFormat::VST3, b)); },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const FreshHome home;
        const auto bundle = bundleIn (home.root["plugins"], PluginFormat::VST3);

        if (c.leftover)
            InstallEngine::getStagingPath (bundle).getChildFile ("Contents").createDirectory();

        c.run (bundle);

        EXPECT_EQ (InstallEngine::getLockFile (bundle).existsAsFile(), c.makesLock);
        EXPECT_FALSE (InstallEngine::getStagingPath (bundle).exists());
    }
}

// A removal that waited for another's lock finds the bundle gone: that is what it
// was asked for, not a failure.
TEST (InstallEngine, ARemovalThatFindsTheBundleGoneUnderTheLockSucceeds)
{
    TemporaryFolder root;
    placeOldVst3 (root.get());
    const auto bundle = bundleIn (root.get(), PluginFormat::VST3);

    // Another process holds the lock until it is told to let go; the lock belongs
    // to its open file, so the remover forked below shares nothing of it.
    int hold[2], held[2];
    ASSERT_EQ (pipe (hold), 0);
    ASSERT_EQ (pipe (held), 0);
    const auto holder = fork();
    ASSERT_GE (holder, 0);

    if (holder == 0)
    {
        const FileLock lock (InstallEngine::getLockFile (bundle), 0);
        const char state = lock.getState() == FileLock::State::held ? 'y' : 'n';
        (void) ! write (held[1], &state, 1);
        char go;
        (void) ! read (hold[0], &go, 1);
        _exit (0);
    }

    char state = 0;
    ASSERT_EQ (read (held[0], &state, 1), 1);
    ASSERT_EQ (state, 'y');

    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
        _exit ((int) InstallEngine::uninstallBundle (bundle, 10000).failure);

    // The remover sees the bundle and waits for the lock; meanwhile the holder's pass removes it.
    juce::Thread::sleep (300);
    bundle.deleteRecursively();
    (void) ! write (hold[1], "x", 1);
    waitpid (holder, nullptr, 0);

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (InstallEngine::describeFailure ((InstallEngine::Failure) WEXITSTATUS (status)), "");
    EXPECT_TRUE (listTree (root.get()).isEmpty());
}

// A path the file system or the platform cannot take fails with that reason, and a
// failed install takes away the folders it made on the way.
TEST (InstallEngine, AFailedInstallSaysWhyAndLeavesNoFoldersItMade)
{
    const auto longName = juce::String::repeatedString ("n", 300);
    juce::String deep;

    for (int level = 0; level < 20; ++level)
        deep += juce::String::repeatedString ("d", 250) + "/";

    struct Case
    {
        const char* name;
        juce::String folder; // below the test's folder
        juce::String productName;
        bool damaged;
        const char* reason;
    };

    const Case cases[] = {
        { "a name too long for the file system", "made/on/the/way", longName, false, "the path is too long" },
        { "a folder name too long for the file system", "made/" + longName + "/VST3", product, false, "the path is too long" },
        { "a path over the platform's limit", deep + "VST3", product, false, "the path is too long" },
        { "a damaged archive into folders not yet there", "made/on/the/way", product, true, "the archive is damaged" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder root;
        const auto bundle = bundleIn (root.get().getChildFile (c.folder), PluginFormat::VST3, c.productName);
        const auto damaged = makeZip ({ { "Fernwick4.vst3\\..\\escaped.txt", "x" } });
        const InstallEngine::Archive archive = c.damaged ? InstallEngine::Archive { damaged.getData(), damaged.getSize() } : embedded[PluginFormat::VST3];

        const auto outcome = InstallEngine::installBundle (archive, bundle);

        EXPECT_EQ (InstallEngine::describeFailure (outcome.failure), c.reason);
        EXPECT_TRUE (listTree (root.get()).isEmpty()) << listTree (root.get()).joinIntoString (", ");
    }
}

//==============================================================================
// One process per bundle at a time.
TEST (InstallEngine, ABundleAnotherProcessHoldsFailsAsBusyAndRecoveryLeavesItAlone)
{
    TemporaryFolder root;
    placeOldVst3 (root.get());
    const auto bundle = bundleIn (root.get(), PluginFormat::VST3);
    const auto staging = InstallEngine::getStagingPath (bundle);
    staging.getChildFile ("Contents").createDirectory();
    const auto before = snapshotTree (root.get());

    // The lock belongs to the open file, so a holder in this process stands in for another process.
    const FileLock other (InstallEngine::getLockFile (bundle), 0);
    ASSERT_EQ (other.getState(), FileLock::State::held);

    const auto installed = InstallEngine::installBundle (embedded[PluginFormat::VST3], bundle, 100);
    const auto removed = InstallEngine::uninstallBundle (bundle, 100);
    InstallEngine::recoverBundle (bundle);

    EXPECT_EQ (installed.failure, InstallEngine::Failure::busy);
    EXPECT_EQ (removed.failure, InstallEngine::Failure::busy);
    EXPECT_EQ (snapshotTree (root.get()), before);
    EXPECT_EQ (InstallEngine::describeFailure (installed.failure, "VST3"), "another installer is working on VST3");
}

TEST (InstallEngine, EachBundleHasItsOwnLockInTheMakersFolder)
{
    const auto a = InstallEngine::getLockFile (juce::File ("/p/Fernwick4.vst3"));
    const auto b = InstallEngine::getLockFile (juce::File ("/q/Fernwick4.vst3"));

    EXPECT_NE (a, b);
    EXPECT_EQ (a, InstallEngine::getLockFile (juce::File ("/p/Fernwick4.vst3")));
    EXPECT_EQ (a.getParentDirectory(), getCommonDataFolder().getChildFile (productText (ProductInfo::makerFolderName)));
    EXPECT_FALSE (a.getFileName().contains ("Fernwick4"));
}

// Two processes start together, many rounds, into an empty folder and over an old
// bundle, each naming the bundle in its own way: each ends with one whole bundle,
// and every process that reported success left exactly it.
TEST (InstallEngine, TwoProcessesRacingEndWithOneWholeBundleHoweverTheySpellIt)
{
    TemporaryFolder referenceRoot;
    ASSERT_TRUE (install (PluginFormat::VST3, bundleIn (referenceRoot.get(), PluginFormat::VST3)));
    const auto whole = snapshotTree (referenceRoot.get());

    struct Case
    {
        const char* name;
        const char* first; // the folders the two processes name, below the test's folder
        const char* second;
        bool overOld;
    };

    // "link" is a link to the folder "real".
    const Case cases[] = {
        { "one spelling, into an empty folder", "real", "real", false },
        { "one spelling, over an old bundle", "real", "real", true },
        { "through a linked folder, into an empty folder", "real", "link", false },
        { "through a linked folder, over an old bundle", "link", "real", true },
        { "through a link above a folder not yet made", "real/new", "link/new", false },
    };

    for (const auto& c : cases)
    {
        for (int round = 0; round < 8; ++round)
        {
            SCOPED_TRACE (c.name + juce::String (", round ") + juce::String (round));
            TemporaryFolder root;
            root["real"].createDirectory();
            ASSERT_TRUE (root["real"].createSymbolicLink (root["link"], true));

            if (c.overOld)
                placeOldVst3 (root["real"]);

            const juce::File bundles[] = { bundleIn (root[c.first], PluginFormat::VST3), bundleIn (root[c.second], PluginFormat::VST3) };
            int gate[2];
            ASSERT_EQ (pipe (gate), 0);
            pid_t children[2];

            for (int i = 0; i < 2; ++i)
            {
                children[i] = fork();
                ASSERT_GE (children[i], 0);

                if (children[i] == 0)
                {
                    close (gate[1]);
                    char go;
                    (void) ! read (gate[0], &go, 1);
                    // The one who waits may wait as long as the other's synced
                    // pass takes on a loaded disk: this is about the bundle ending
                    // whole, not about how long a lock is waited for.
                    _exit ((int) InstallEngine::installBundle (embedded[PluginFormat::VST3], bundles[i], 120 * 1000).failure);
                }
            }

            close (gate[0]);
            close (gate[1]); // both start now

            juce::StringArray failures;

            for (const auto child : children)
            {
                int status = 0;
                ASSERT_EQ (waitpid (child, &status, 0), child);
                ASSERT_TRUE (WIFEXITED (status));

                if (WEXITSTATUS (status) != 0)
                    failures.add (InstallEngine::describeFailure ((InstallEngine::Failure) WEXITSTATUS (status)));
            }

            EXPECT_TRUE (failures.isEmpty()) << failures.joinIntoString ("; ");
            EXPECT_EQ (snapshotTree (bundles[0].getParentDirectory()), whole);
        }
    }
}

//==============================================================================
// Read-only files of the user's do not stop a removal. Run where permissions bind,
// also when the tests run as root.
namespace
{
void makeReadOnly (const juce::File& tree)
{
    if (tree.exists())
        std::system (("chmod -R a-w '" + tree.getFullPathName() + "'").toRawUTF8());
}
} // namespace

TEST (InstallEngine, ReadOnlyBundlesAreReplacedAndRemovedWithoutLeftovers)
{
    struct Case
    {
        const char* name;
        bool uninstall;
        bool asideLeftOver; // a read-only aside copy from before, for recovery to clear
    };

    const Case cases[] = {
        { "install over a read-only bundle", false, false },
        { "uninstall a read-only bundle", true, false },
        { "start-up clears a read-only aside copy", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder root;
        const auto folder = root["plugins"];
        placeOldVst3 (folder);
        const auto bundle = bundleIn (folder, PluginFormat::VST3);

        if (c.asideLeftOver)
        {
            placeOldVst3 (root["old"]);
            ASSERT_TRUE (root["old"].getChildFile (bundlePath (PluginFormat::VST3)).moveFileTo (InstallEngine::getAsidePath (bundle)));
        }

        makeReadOnly (bundle);
        makeReadOnly (InstallEngine::getAsidePath (bundle));

        const bool ok = runWherePermissionsBind ([&]
                                      {
            if (c.asideLeftOver)
                InstallEngine::recoverBundle (bundle);

            return c.uninstall ? InstallEngine::uninstallBundle (bundle).succeeded() : install (PluginFormat::VST3, bundle); });

        EXPECT_TRUE (ok);
        EXPECT_EQ (listTree (folder), c.uninstall ? juce::StringArray() : vst3Tree());
    }
}
