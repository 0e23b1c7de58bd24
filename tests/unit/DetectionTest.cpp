/*
 * Builds plug-in bundles in temporary folders and checks what detectInstallState concludes from
 * them: the state, the version and the status text shown for it. The main table names a folder
 * setup for each case; prepare creates it, makeBundleFile gives the bundle's path and detection
 * runs on that. The remaining tests cover the path rules on their own and the file kinds that must
 * not be opened. They use POSIX calls such as mkfifo and fork, and one of them changes the
 * process-wide working folder for a moment.
 */
#include "installer/core/Detection.h"
#include "../TestSupport.h"
#include "installer/core/PluginFormat.h"
#include "platform/FileKind.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TestSupport;

namespace
{
// How the destination folder is prepared before detection runs.
enum class Setup
{
    nothing,
    vst3Current,
    aaxOlder,
    clapWithoutVersion,
    vst3Newer,
    vst3InnerFileDeleted,
    clapIsAFolder,
    vst3IsAFile,
};

// One folder setup and what detection must report for it. An empty expectedVersion means the
// bundle was found but no version could be read from it.
struct DetectionCase
{
    const char* name;
    Setup setup;
    int format;
    InstallState expectedState;
    const char* expectedVersion;
    const char* expectedStatus;
};

// The cases are judged against product version 4.2.0. Version parts compare as numbers, so 4.10 is
// newer than 4.2 although it sorts lower as text, and a newer release still counts as installed. A
// bundle path that exists without a readable version is reported as installed too, not as missing
// or outdated.
const DetectionCase detectionCases[] = {
    { "nothing installed", Setup::nothing, PluginFormat::VST3, InstallState::notInstalled, "", "NOT INSTALLED" },
    { "this release", Setup::vst3Current, PluginFormat::VST3, InstallState::installed, "4.2.0.0", "v4.2.0.0 INSTALLED" },
    { "an older release", Setup::aaxOlder, PluginFormat::AAX, InstallState::needsUpdate, "4.1.0.0", "v4.1.0.0 NEEDS UPDATE" },
    { "no version resource", Setup::clapWithoutVersion, PluginFormat::CLAP, InstallState::installed, "", "INSTALLED" },
    { "4.10 is above 4.2", Setup::vst3Newer, PluginFormat::VST3, InstallState::installed, "4.10.0.0", "v4.10.0.0 INSTALLED" },
    { "inner file deleted", Setup::vst3InnerFileDeleted, PluginFormat::VST3, InstallState::installed, "", "INSTALLED" },
    { "CLAP path is a folder", Setup::clapIsAFolder, PluginFormat::CLAP, InstallState::installed, "", "INSTALLED" },
    { "VST3 path is a file", Setup::vst3IsAFile, PluginFormat::VST3, InstallState::installed, "", "INSTALLED" },
};

void prepare (Setup setup, const juce::File& folder)
{
    // Must match the path that getVersionFile gives for VST3, or the version in the placed fixture
    // would not be found.
    const auto vst3Binary = folder.getChildFile ("Fernwick4.vst3/Contents/x86_64-win/Fernwick4.vst3");

    switch (setup)
    {
        case Setup::nothing:
            break;
        case Setup::vst3Current:
            placePeFixture ("version_4_2_0_0.dll", vst3Binary);
            break;
        case Setup::aaxOlder:
            placePeFixture ("version_4_1_0_0.dll", folder.getChildFile ("Fernwick4.aaxplugin/Contents/x64/Fernwick4.aaxplugin"));
            break;
        case Setup::clapWithoutVersion:
            placePeFixture ("no_version.dll", folder.getChildFile ("Fernwick4.clap"));
            break;
        case Setup::vst3Newer:
            placePeFixture ("version_4_10_0_0.dll", vst3Binary);
            break;
        case Setup::vst3InnerFileDeleted:
            // Creates the folders down to the binary's parent but not the binary, so the bundle
            // exists without the file that would hold its version.
            vst3Binary.getParentDirectory().createDirectory();
            break;
        case Setup::clapIsAFolder:
            // createDirectory also makes the missing parents, which turns the .clap path itself
            // into a folder where a file is expected.
            folder.getChildFile ("Fernwick4.clap/Contents").createDirectory();
            break;
        case Setup::vst3IsAFile:
            folder.getChildFile ("Fernwick4.vst3").replaceWithText ("not a bundle");
            break;
    }
}
} // namespace

TEST (Detection, ClassifiesEachBundleAgainstTheProductVersion)
{
    for (const auto& c : detectionCases)
    {
        SCOPED_TRACE (c.name);
        // A new folder for each row, so that a bundle left by an earlier setup cannot affect the
        // next result.
        TemporaryFolder folder;
        prepare (c.setup, folder.get());

        const auto bundle = makeBundleFile (folder.get(), "Fernwick4", c.format);
        const auto result = detectInstallState (bundle, "Fernwick4", "4.2.0", c.format);

        EXPECT_EQ (result.state, c.expectedState);
        EXPECT_EQ (result.version, juce::String (c.expectedVersion));
        EXPECT_EQ (getStatusText (result), juce::String (c.expectedStatus));
    }
}

TEST (Detection, AnEmptyDestinationNeverResolvesAgainstTheWorkingFolderOrARoot)
{
    TemporaryFolder cwd;
    // A decoy: if an empty destination were resolved against the working folder, detection would
    // find this bundle and the test would fail.
    cwd["Fernwick4.vst3"].createDirectory();
    const auto previous = juce::File::getCurrentWorkingDirectory();
    cwd.get().setAsCurrentWorkingDirectory();

    const auto bundle = makeBundleFile ({}, "Fernwick4", PluginFormat::VST3);
    // Restored before the first check, so a failure cannot leave later tests in the temporary
    // folder. The bundle path was already built while the decoy's folder was current, which is the
    // moment that matters.
    previous.setAsCurrentWorkingDirectory();

    EXPECT_TRUE (bundle.getFullPathName().isEmpty());
    EXPECT_FALSE (pathExists (bundle));
    EXPECT_EQ (detectInstallState (bundle, "Fernwick4", "4.2.0", PluginFormat::VST3).state, InstallState::notInstalled);
}

TEST (Detection, VersionFilesLieWhereEachFormatKeepsItsPlugInBinary)
{
    const juce::File folder ("/plugins");
    // The underscore in the product name becomes a space, and the spaced name is used both for the
    // bundle and for the binary inside it.
    const auto name = makeRunTimeProductName ("Foo_Bar");

    EXPECT_EQ (name, "Foo Bar");
    EXPECT_EQ (makeBundleFile (folder, name, PluginFormat::VST3).getFullPathName(), "/plugins/Foo Bar.vst3");
    EXPECT_EQ (makeBundleFile (folder, name, PluginFormat::CLAP).getFullPathName(), "/plugins/Foo Bar.clap");
    EXPECT_EQ (makeBundleFile (folder, name, PluginFormat::AAX).getFullPathName(), "/plugins/Foo Bar.aaxplugin");

    EXPECT_EQ (getVersionFile (folder.getChildFile ("Foo Bar.vst3"), name, PluginFormat::VST3).getFullPathName(),
               "/plugins/Foo Bar.vst3/Contents/x86_64-win/Foo Bar.vst3");
    EXPECT_EQ (getVersionFile (folder.getChildFile ("Foo Bar.aaxplugin"), name, PluginFormat::AAX).getFullPathName(),
               "/plugins/Foo Bar.aaxplugin/Contents/x64/Foo Bar.aaxplugin");
    // A CLAP plug-in is a single file, so its version is read from the bundle path itself, not
    // from a file below it.
    EXPECT_EQ (getVersionFile (folder.getChildFile ("Foo Bar.clap"), name, PluginFormat::CLAP).getFullPathName(),
               "/plugins/Foo Bar.clap");
}

// A named pipe or a device where a plug-in file belongs is reported as an
// unreadable file is, and never opened: a blocking read would hang the screen.
TEST (Detection, OnlyRegularFilesAreReadForTheirVersion)
{
    struct Case
    {
        const char* name;
        int format;
        const char* path; // below the destination folder; made a named pipe
    };

    const Case cases[] = {
        { "the CLAP bundle is a pipe", PluginFormat::CLAP, "Fernwick4.clap" },
        { "the VST3 plug-in file is a pipe", PluginFormat::VST3, "Fernwick4.vst3/Contents/x86_64-win/Fernwick4.vst3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder;
        const auto pipe = folder[c.path];
        pipe.getParentDirectory().createDirectory();
        // No process opens the other end of the pipe, so opening it for a blocking read would wait
        // forever.
        ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);

        // In a child that an alarm ends, so a regression fails instead of hanging the run.
        const auto child = fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            // SIGALRM ends the child after ten seconds by default, so a hang becomes an exit by
            // signal that the parent can recognise.
            alarm (10);
            const auto result = detectInstallState (makeBundleFile (folder.get(), "Fernwick4", c.format), "Fernwick4", "4.2.0", c.format);
            // The exit code carries the verdict to the parent, 0 for installed with an empty
            // version. _exit skips the destructors and exit handlers, so the child does not run
            // the cleanup that belongs to the parent.
            _exit (result.state == InstallState::installed && result.version.isEmpty() ? 0 : 1);
        }

        int status = 0;
        // Waiting here reaps the child and also keeps the temporary folder in place until
        // detection is done.
        ASSERT_EQ (waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << (WIFSIGNALED (status) ? "detection hung" : "wrong result");
    }
}

TEST (Detection, RegularFilesAreToldFromEveryOtherKindWithoutOpeningThem)
{
    TemporaryFolder folder;
    folder["file"].replaceWithText ("x");
    folder["folder"].createDirectory();
    mkfifo (folder["pipe"].getFullPathName().toRawUTF8(), 0644);
    symlink (folder["file"].getFullPathName().toRawUTF8(), folder["link"].getFullPathName().toRawUTF8());

    // A link to a regular file counts as one, because the link is followed. A missing path and an
    // empty File must give false, not an error.
    const std::pair<juce::File, bool> cases[] = {
        { folder["file"], true },
        { folder["link"], true },
        { folder["folder"], false },
        { folder["pipe"], false },
        { folder["missing"], false },
        { juce::File ("/dev/null"), false },
        { juce::File(), false },
    };

    for (const auto& [path, expected] : cases)
        EXPECT_EQ (isRegularFile (path), expected) << path.getFullPathName();
}
