/*
 * Calls UnattendedRun::run inside the test process and judges it by exit code, output lines, error
 * lines and the files on disk. RunFixture gives each test its own settings path, destination
 * folders and working directory, and several runs can follow each other over the same state. The
 * expected codes are 0 for success, 1 when a format failed and 2 when the run was refused before
 * it changed anything. Lock files can outlive a fixture, so cases in this process share them. The
 * last tests use RunLog directly, for concurrent writers and for time stamps.
 */
#include "installer/cli/UnattendedRun.h"
#include "../TestSupport.h"
#include "installer/cli/RunLog.h"
#include "installer/core/Detection.h"
#include "resources/EmbeddedResources.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>
#include <thread>
#include <unistd.h>

using namespace TestSupport;

namespace
{
const juce::String installer (ProductInfo::installerName);

/** A run's world in one temporary folder: the settings file in config/Quillfen,
    the default folders below home, the working directory cwd.
*/
struct RunFixture
{
    RunFixture()
    {
        // Only the path is set. No settings file and no destination folder exists until a test or
        // a run creates it; the working directory is the one folder made here.
        setup.settingsFile = root["config"].getChildFile (ProductInfo::makerFolderName).getChildFile (SettingsText::fileName);
        // The order is that of the format indices: 0 is VST3, 1 CLAP and 2 AAX. defaultBundle and
        // folderPath index into it.
        setup.defaultFolders = { root["home/.vst3"], root["home/.clap"], root["home/.aax"] };
        setup.archives = EmbeddedResources::getFormatArchives();
        setup.workingDirectory = root["cwd"];
        setup.workingDirectory.createDirectory();
    }

    /** Runs the arguments; "@ROOT@" in them stands for the temporary folder. */
    int run (const juce::StringArray& arguments)
    {
        // Each run starts with empty lists, so after several runs out and err hold the lines of
        // the last one only.
        out.clear();
        err.clear();
        juce::StringArray resolved;

        for (const auto& argument : arguments)
            resolved.add (argument.replace ("@ROOT@", root.get().getFullPathName()));

        // The first callback receives the ordinary output, the second the errors and warnings.
        // Both capture this, so they must not outlive the fixture.
        return UnattendedRun::run (resolved,
                                   setup,
                                   { [this] (const juce::String& line)
                                     { out.add (line); },
                                     [this] (const juce::String& line)
                                     { err.add (line); } });
    }

    juce::File bundle (int format, const juce::File& folder) const { return makeBundleFile (folder, runTimeProductName(), format); }
    juce::File defaultBundle (int format) const { return bundle (format, setup.defaultFolders[(size_t) format]); }
    juce::String folderPath (int format) const { return setup.defaultFolders[(size_t) format].getFullPathName(); }

    TemporaryFolder root;
    UnattendedRun::Setup setup;
    juce::StringArray out, err;
};

// Order and number of the lines count, since the tests compare whole arrays.
juce::StringArray lines (std::initializer_list<juce::String> texts)
{
    juce::StringArray array;

    for (const auto& text : texts)
        array.add (text);

    return array;
}

// The bundle may be any path, including a staging or aside one; the file below it is found by the
// VST3 layout in each case.
juce::File vst3File (const juce::File& bundle)
{
    return bundle.getChildFile (PluginFormat::getVersionFilePath (PluginFormat::VST3, runTimeProductName()));
}

// Writes plain text where the plugin binary would be. That is enough to make the bundle present,
// but it carries no version that could be read.
void placeVst3 (const juce::File& bundle, const char* content)
{
    vst3File (bundle).getParentDirectory().createDirectory();
    vst3File (bundle).replaceWithText (content);
}

juce::String versionLine()
{
    return juce::String (ProductInfo::installerName) + " " + ProductInfo::installerVersion + " (" + runTimeProductName() + " "
           + ProductInfo::productVersion + ")";
}
} // namespace

TEST (UnattendedRun, UsageErrorsExitTwoAndChangeNothingOnDisk)
{
    // Each set breaks one rule: an unknown option, a missing or unknown format, an empty name
    // after a comma, "all" mixed with a name, two actions at once, a relative folder, a folder for
    // a format that is not installed, or an option without its value. In the last one the log path
    // is the working directory, which exists as a folder and so cannot be opened as a file.
    const juce::StringArray cases[] = {
        { "--frobnicate" },
        { "--install" },
        { "--install", "vst2" },
        { "--install", "vst3," },
        { "--install", "all,clap" },
        { "--install", "vst3", "--uninstall", "clap" },
        { "--install", "vst3", "--vst3-dir", "relative/vst3" },
        { "--install", "vst3", "--clap-dir", "@ROOT@/new/clap" },
        { "--list", "--install", "all" },
        { "--uninstall", "all", "--log" },
        // The log is opened before anything is done: one that cannot be opened stops the run.
        { "--install", "all", "--vst3-dir", "@ROOT@/new/vst3", "--log", "@ROOT@/no/such/folder/run.log" },
        { "--install", "all", "--log", "@ROOT@/cwd" },
    };

    for (const auto& arguments : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        RunFixture f;
        // A killed pass's leftover: recovery would remove it, so it shows whether recovery ran.
        placeVst3 (InstallEngine::getStagingPath (f.defaultBundle (PluginFormat::VST3)), "staging");
        // Taken after the leftover is placed, so the later comparison fails if recovery removes it
        // as well as if a folder or settings file is added.
        const auto before = snapshotTree (f.root.get());

        EXPECT_EQ (f.run (arguments), 2);

        EXPECT_EQ (snapshotTree (f.root.get()), before);
        EXPECT_TRUE (f.out.isEmpty());
        // A refusal is a single line on the error side: installer name, reason, and the pointer to
        // the help.
        ASSERT_EQ (f.err.size(), 1);
        EXPECT_TRUE (f.err[0].startsWith (installer + ": ")) << f.err[0];
        EXPECT_TRUE (f.err[0].endsWith ("(see " + installer + " --help)")) << f.err[0];
    }
}

TEST (UnattendedRun, HelpAndVersionPrintAndExitZero)
{
    RunFixture f;
    const auto before = snapshotTree (f.root.get());

    EXPECT_EQ (f.run ({ "--version" }), 0);
    EXPECT_EQ (f.out, juce::StringArray (versionLine()));

    EXPECT_EQ (f.run ({ "--help" }), 0);
    EXPECT_TRUE (f.out.joinIntoString ("\n").contains (installer + " --install FORMATS"));
    EXPECT_TRUE (f.err.isEmpty());
    // Neither option may create the settings file or a folder, although an install in the same
    // fresh state would.
    EXPECT_EQ (snapshotTree (f.root.get()), before);
}

TEST (UnattendedRun, InstallAllInstallsEveryFormatAndCreatesTheSettingsFileAsTheWindowDoes)
{
    RunFixture f;

    EXPECT_EQ (f.run ({ "--install", "all" }), 0);

    EXPECT_EQ (f.out,
               lines ({ "Installed VST3 in " + f.folderPath (0),
                        "Installed CLAP in " + f.folderPath (1),
                        "Installed AAX in " + f.folderPath (2) }));
    EXPECT_TRUE (f.err.isEmpty());

    // Detection reads the bundles back from disk and compares them with the product version, so
    // the test does not rest on the printed lines alone.
    for (int i = 0; i < PluginFormat::count; ++i)
        EXPECT_EQ (detectInstallState (f.defaultBundle (i), runTimeProductName(), ProductInfo::productVersion, i).state, InstallState::installed);

    // There was no settings file before the run, so it has to write the default one, with the
    // fixture's folders as the paths.
    EXPECT_EQ (f.setup.settingsFile.loadFileAsString(),
               SettingsText::createDefault (SettingsFile::getFolderPaths (f.setup.defaultFolders))->toString());
}

TEST (UnattendedRun, FolderOverridesHoldForTheRunAndLeaveTheSettingsFileAlone)
{
    RunFixture f;
    // The file names a third folder, neither the default nor the override, so the place of the
    // bundle shows which source won.
    SettingsFile::storeFolder (f.setup.settingsFile, "VST3_Path", f.root["from-file/vst3"].getFullPathName(), SettingsFile::getFolderPaths (f.setup.defaultFolders));
    const auto settingsBefore = f.setup.settingsFile.loadFileAsString();

    // Also covers the form with an equals sign and a format name in capitals. CLAP has no override
    // and the file was created from the default folders, so it goes to its default.
    EXPECT_EQ (f.run ({ "--install=vst3,CLAP", "--vst3-dir=@ROOT@/override/vst3" }), 0);

    EXPECT_EQ (f.out,
               lines ({ "Installed VST3 in " + f.root["override/vst3"].getFullPathName(),
                        "Installed CLAP in " + f.folderPath (1) }));
    EXPECT_TRUE (f.bundle (PluginFormat::VST3, f.root["override/vst3"]).isDirectory());
    EXPECT_FALSE (f.bundle (PluginFormat::VST3, f.root["from-file/vst3"]).exists());
    EXPECT_FALSE (f.defaultBundle (PluginFormat::AAX).exists());
    // The override is not stored: the next run without it would use from-file/vst3 again.
    EXPECT_EQ (f.setup.settingsFile.loadFileAsString(), settingsBefore);
}

TEST (UnattendedRun, AFolderThatCannotBeCreatedFailsItsFormatAndTheOthersAreStillInstalled)
{
    RunFixture f;
    // A regular file in the middle of the path makes the folder impossible to create for any user,
    // root included, which a read-only folder would not.
    f.root["a-file"].replaceWithText ("not a folder");

    // CLAP comes second of three, so the AAX bundle shows that the run went on after the failure.
    // One failed format is enough for exit code 1.
    EXPECT_EQ (f.run ({ "--install", "all", "--clap-dir", "@ROOT@/a-file/clap" }), 1);

    EXPECT_EQ (f.out,
               lines ({ "Installed VST3 in " + f.folderPath (0),
                        "Could not install CLAP in " + f.root["a-file/clap"].getFullPathName() + ": the folder cannot be created",
                        "Installed AAX in " + f.folderPath (2) }));
    EXPECT_TRUE (f.defaultBundle (PluginFormat::VST3).isDirectory());
    EXPECT_TRUE (f.defaultBundle (PluginFormat::AAX).isDirectory());
}

// The reason names the format whose lock cannot serve, as the screen's line does.
TEST (UnattendedRun, ALockThatCannotServeNamesItsFormat)
{
    RunFixture f;
    const auto lock = InstallEngine::getLockFile (f.defaultBundle (PluginFormat::CLAP));
    // An earlier case in this process may have left the lock file itself there.
    lock.deleteFile();
    // A folder at the lock's path cannot be opened for writing as a file, whatever rights the test
    // has.
    ASSERT_TRUE (lock.createDirectory());

    EXPECT_EQ (f.run ({ "--install", "clap" }), 1);

    EXPECT_TRUE (f.out.joinIntoString ("\n").contains ("Could not install CLAP in " + f.folderPath (1) + ": the lock for CLAP cannot be used"))
        << f.out.joinIntoString ("\n");
    lock.deleteRecursively(); // later cases in this process use the same lock
}

TEST (UnattendedRun, AFormatWithoutAFolderFailsAnInstallAndHasNothingToRemove)
{
    RunFixture f;
    f.setup.settingsFile.getParentDirectory().createDirectory();
    // The file exists but has no entry for AAX. That means no folder at all; the default folder
    // does not step in for it.
    f.setup.settingsFile.replaceWithText ("<" + juce::String (SettingsText::rootTag) + " VST3_Path=\"" + f.folderPath (0) + "\"/>");

    EXPECT_EQ (f.run ({ "--install", "vst3,aax" }), 1);
    EXPECT_EQ (f.out, lines ({ "Installed VST3 in " + f.folderPath (0), "Could not install AAX: it has no destination folder" }));

    // With no folder there can be no bundle, so the wished state already holds and the code is 0,
    // where the install above gave 1.
    EXPECT_EQ (f.run ({ "--uninstall", "aax" }), 0);
    EXPECT_EQ (f.out, juce::StringArray ("AAX was not installed: it has no destination folder"));
}

TEST (UnattendedRun, UninstallRemovesOnlyTheNamedBundlesAndAnAbsentOneCountsAsRemoved)
{
    RunFixture f;
    ASSERT_EQ (f.run ({ "--install", "all" }), 0);

    EXPECT_EQ (f.run ({ "--uninstall", "vst3" }), 0);
    EXPECT_EQ (f.out, juce::StringArray ("Removed VST3 from " + f.folderPath (0)));
    EXPECT_FALSE (f.defaultBundle (PluginFormat::VST3).exists());
    // The CLAP bundle is a single file, while VST3 and AAX are folders, hence the different
    // checks.
    EXPECT_TRUE (f.defaultBundle (PluginFormat::CLAP).existsAsFile());
    EXPECT_TRUE (f.defaultBundle (PluginFormat::AAX).isDirectory());

    // VST3 went in the run before. It is reported as not installed but does not count as a
    // failure, so a repeated uninstall still ends with 0.
    EXPECT_EQ (f.run ({ "--uninstall", "vst3,clap" }), 0);
    EXPECT_EQ (f.out, lines ({ "VST3 was not installed in " + f.folderPath (0), "Removed CLAP from " + f.folderPath (1) }));
}

TEST (UnattendedRun, ListPrintsEachFormatsStateVersionAndBundleAndWritesNothing)
{
    RunFixture f;
    placeVst3 (f.defaultBundle (PluginFormat::VST3), "no version resource");
    placePeFixture ("version_4_1_0_0.dll", f.defaultBundle (PluginFormat::AAX).getChildFile (PluginFormat::getVersionFilePath (PluginFormat::AAX, runTimeProductName())));
    placeVst3 (InstallEngine::getStagingPath (f.defaultBundle (PluginFormat::CLAP)), "leftover");
    const auto before = snapshotTree (f.root.get());

    EXPECT_EQ (f.run ({ "--list" }), 0);

    ASSERT_EQ (f.out.size(), 3);
    // The columns are separated by tabs: format, state, version, bundle path. A hyphen stands for
    // a version that is absent or cannot be read.
    EXPECT_EQ (f.out[0], "VST3\tINSTALLED\t-\t" + f.defaultBundle (0).getFullPathName());
    EXPECT_EQ (f.out[1], "CLAP\tNOT INSTALLED\t-\t" + f.defaultBundle (1).getFullPathName());

    // 4.1.0.0 is older than the demo product's own version; another product's may not be.
    if (isDemoProduct())
    {
        EXPECT_EQ (f.out[2], "AAX\tNEEDS UPDATE\t4.1.0.0\t" + f.defaultBundle (2).getFullPathName());
    }

    // No settings file written, no folder created, no recovery run.
    EXPECT_EQ (snapshotTree (f.root.get()), before);
}

TEST (UnattendedRun, ListReadsTheSettingsFileAndTheRunsFolders)
{
    RunFixture f;
    f.setup.settingsFile.getParentDirectory().createDirectory();
    // CLAP_Path is present but empty and AAX has no entry. Both mean no destination, and --list
    // shows a hyphen in place of the bundle path.
    f.setup.settingsFile.replaceWithText ("<" + juce::String (SettingsText::rootTag) + " VST3_Path=\"" + f.root["file/vst3"].getFullPathName() + "\" CLAP_Path=\"\"/>");
    ASSERT_EQ (f.run ({ "--install", "vst3", "--vst3-dir", "@ROOT@/elsewhere" }), 0);

    EXPECT_EQ (f.run ({ "--list", "--vst3-dir", "@ROOT@/elsewhere" }), 0);
    ASSERT_EQ (f.out.size(), 3);
    EXPECT_TRUE (f.out[0].startsWith ("VST3\tINSTALLED\t")) << f.out[0];
    EXPECT_TRUE (f.out[0].endsWith ("\t" + f.bundle (0, f.root["elsewhere"]).getFullPathName())) << f.out[0];
    EXPECT_EQ (f.out[1], "CLAP\tNOT INSTALLED\t-\t-");
    EXPECT_EQ (f.out[2], "AAX\tNOT INSTALLED\t-\t-");

    // Without the override the path comes from the settings file again, and nothing was ever
    // installed in that folder.
    EXPECT_EQ (f.run ({ "--list" }), 0);
    EXPECT_EQ (f.out[0], "VST3\tNOT INSTALLED\t-\t" + f.bundle (0, f.root["file/vst3"]).getFullPathName());
}

TEST (UnattendedRun, AnInstallFirstClearsWhatAKilledPassLeft)
{
    RunFixture f;
    const auto vst3 = f.defaultBundle (PluginFormat::VST3);
    const auto aax = f.defaultBundle (PluginFormat::AAX);
    // A staging bundle is a new copy that was not finished; recovery deletes it.
    placeVst3 (InstallEngine::getStagingPath (vst3), "staging");
    // An aside bundle is the earlier one, moved out of the way. Nothing stands at the AAX name
    // here, so recovery has to move it back.
    placeVst3 (InstallEngine::getAsidePath (aax), "aside");

    EXPECT_EQ (f.run ({ "--install", "clap" }), 0);

    // Every format is settled, as at the window's start, not only the named one.
    EXPECT_FALSE (InstallEngine::getStagingPath (vst3).exists());
    // The unfinished copy must not have been moved to the real name either.
    EXPECT_FALSE (vst3.exists());
    EXPECT_FALSE (InstallEngine::getAsidePath (aax).exists());
    // The content proves that the bundle at the name is the one that had been set aside.
    EXPECT_EQ (vst3File (aax).loadFileAsString(), "aside");
    EXPECT_TRUE (f.defaultBundle (PluginFormat::CLAP).existsAsFile());
}

TEST (UnattendedRun, TheLogGetsTheCommandEachOutcomeAndTheExitCodeAndKeepsEarlierRuns)
{
    RunFixture f;
    f.root["a-file"].replaceWithText ("not a folder");

    // The relative log path is resolved against the fixture's working directory, so the file is
    // read from cwd/run.log below.
    ASSERT_EQ (f.run ({ "--install", "vst3", "--log", "run.log" }), 0);
    ASSERT_EQ (f.run ({ "--install", "vst3,aax", "--aax-dir", "@ROOT@/a-file/aax", "--log=run.log" }), 1);

    const auto logLines = juce::StringArray::fromLines (f.root["cwd/run.log"].loadFileAsString().trimEnd());
    // Date, time and offset from UTC, then one space, as in "2026-12-18T17:02:42+01:00 ".
    const std::regex stamp ("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2} ");
    juce::StringArray texts;

    for (const auto& line : logLines)
    {
        EXPECT_TRUE (std::regex_search (line.toStdString(), stamp)) << line;
        // The stamp has no space in it, so the text after the first space is the logged line, with
        // its own spaces kept.
        texts.add (line.fromFirstOccurrenceOf (" ", false, false));
    }

    // Both runs are there in order, which shows that the second one appended. The command keeps
    // the form in which each option was given, and the folder is the real one because the fixture
    // replaces @ROOT@ before the run.
    EXPECT_EQ (texts,
               lines ({ "command: " + installer + " --install vst3 --log run.log",
                        "Installed VST3 in " + f.folderPath (0),
                        "exit code: 0",
                        "command: " + installer + " --install vst3,aax --aax-dir " + f.root["a-file/aax"].getFullPathName() + " --log=run.log",
                        "Installed VST3 in " + f.folderPath (0),
                        "Could not install AAX in " + f.root["a-file/aax"].getFullPathName() + ": the folder cannot be created",
                        "exit code: 1" }));
}

TEST (UnattendedRun, ASettingsFileThatCannotBeUsedGivesTheStandardFolderAndOneWarning)
{
    struct Case
    {
        const char* name;
        juce::String content; ///< "@CUSTOM@" stands for a folder of the test's own
        const char* reason; ///< a part of the warning
        bool wholeFileRefused; ///< else only VST3_Path is
    };

    const juce::String tag (SettingsText::rootTag);
    // CLAP_Path is valid and VST3_Path is left open for each case to complete. Where CLAP is
    // installed then shows whether the whole file was refused or only the one entry.
    const juce::String prefix = "<" + tag + " CLAP_Path=\"@CUSTOM@/clap\" VST3_Path=";
    // The first four are refused as documents. The others are well-formed XML whose VST3 folder
    // does not start at the root: relative, from the home folder, or with a drive letter, which is
    // no absolute path on this platform.
    const Case cases[] = {
        { "a raw ampersand", prefix + "\"@CUSTOM@/a&b\"/>", "cannot be used", true },
        { "a Latin-1 byte", prefix + "\"@CUSTOM@/caf\xe9\"/>", "cannot be used", true },
        { "a document type", "<!DOCTYPE x>" + prefix + "\"@CUSTOM@/vst3\"/>", "cannot be used", true },
        { "cut short", prefix + "\"@CUSTOM@/vst3\"", "cannot be used", true },
        { "a relative folder", prefix + "\"plugins/vst3\"/>", "VST3_Path 'plugins/vst3' is not an absolute path", false },
        { "a folder from the home folder", prefix + "\"~/vst3\"/>", "VST3_Path '~/vst3' is not an absolute path", false },
        { "a Windows folder", prefix + "\"C:\\Program Files\\Common Files\\VST3\"/>", "is not an absolute path", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RunFixture f;
        const auto custom = f.root["custom"].getFullPathName();
        f.setup.settingsFile.getParentDirectory().createDirectory();
        const auto content = c.content.replace ("@CUSTOM@", custom);
        f.setup.settingsFile.replaceWithData (content.toRawUTF8(), content.getNumBytesAsUTF8());
        juce::MemoryBlock before;
        f.setup.settingsFile.loadFileAsData (before);
        // A refused file gives CLAP its default folder; otherwise the file's custom/clap stays in
        // force although VST3_Path beside it is rejected.
        const auto clapFolder = c.wholeFileRefused ? f.folderPath (1) : f.root["custom/clap"].getFullPathName();

        // The fallback to the standard folder counts as success: the code is 0 and the trouble
        // appears only as a warning.
        EXPECT_EQ (f.run ({ "--install", "vst3,clap", "--log", "run.log" }), 0);

        EXPECT_EQ (f.out, lines ({ "Installed VST3 in " + f.folderPath (0), "Installed CLAP in " + clapFolder }));
        ASSERT_EQ (f.err.size(), 1) << f.err.joinIntoString ("\n");
        EXPECT_TRUE (f.err[0].startsWith (installer + ": warning: ")) << f.err[0];
        EXPECT_TRUE (f.err[0].contains (f.setup.settingsFile.getFullPathName())) << f.err[0];
        EXPECT_TRUE (f.err[0].contains (c.reason)) << f.err[0];
        // The log carries the same warning in full, between the space after the stamp and the line
        // end.
        EXPECT_TRUE (f.root["cwd/run.log"].loadFileAsString().contains (" " + f.err[0] + "\n"));
        EXPECT_TRUE (f.defaultBundle (PluginFormat::VST3).isDirectory());
        // The value plugins/vst3 must not be resolved against the working directory.
        EXPECT_FALSE (f.root["cwd/plugins"].exists());

        juce::MemoryBlock after;
        f.setup.settingsFile.loadFileAsData (after);
        // Compared byte for byte: a file that cannot be used is neither repaired nor replaced by
        // the default one, so the user's text remains.
        EXPECT_TRUE (after == before);

        // --list warns the same way and shows the folder in force.
        EXPECT_EQ (f.run ({ "--list" }), 0);
        ASSERT_EQ (f.out.size(), 3);
        EXPECT_TRUE (f.out[0].endsWith ("\t" + f.defaultBundle (PluginFormat::VST3).getFullPathName())) << f.out[0];
        ASSERT_EQ (f.err.size(), 1);
        EXPECT_TRUE (f.err[0].startsWith (installer + ": warning: ")) << f.err[0];
    }
}

TEST (UnattendedRun, ASettingsFileWhoseExistenceCannotBeCheckedIsNeverReplaced)
{
    RunFixture f;
    // A link to itself: looking at it fails with a loop, not with "no such file".
    f.setup.settingsFile.getParentDirectory().createDirectory();
    const auto path = f.setup.settingsFile.getFullPathName();
    // The link's target is its own path, so following it never arrives at a file.
    ASSERT_EQ (symlink (path.toRawUTF8(), path.toRawUTF8()), 0);

    EXPECT_EQ (f.run ({ "--install", "clap" }), 0);

    // If the failed look were taken for a missing file, the run would write the default settings
    // here and the link would be gone. The install itself goes on, with the default folder and one
    // warning.
    EXPECT_TRUE (f.setup.settingsFile.isSymbolicLink());
    EXPECT_EQ (f.setup.settingsFile.getLinkedTarget(), f.setup.settingsFile);
    EXPECT_EQ (f.out, juce::StringArray ("Installed CLAP in " + f.folderPath (1)));
    ASSERT_EQ (f.err.size(), 1);
    EXPECT_TRUE (f.err[0].startsWith (installer + ": warning: ")) << f.err[0];
}

TEST (UnattendedRun, FolderValuesAreTakenAsGiven)
{
    RunFixture f;
    // The folder's name ends in a space, which must survive the parsing of the option.
    const auto spaced = f.root["p/sp "];

    EXPECT_EQ (f.run ({ "--install", "vst3", "--vst3-dir", "@ROOT@/p/sp " }), 0);

    EXPECT_EQ (f.out, juce::StringArray ("Installed VST3 in " + spaced.getFullPathName()));
    EXPECT_TRUE (f.bundle (PluginFormat::VST3, spaced).isDirectory());
    // A trimmed value would have created this folder instead.
    EXPECT_FALSE (f.root["p/sp"].exists());
}

TEST (UnattendedRun, ListAndUninstallCreateNoFolders)
{
    for (const auto* action : { "--list", "--uninstall" })
    {
        SCOPED_TRACE (action);
        RunFixture f;
        f.setup.settingsFile.getParentDirectory().createDirectory();
        f.setup.settingsFile.replaceWithText ("<" + juce::String (SettingsText::rootTag) + " VST3_Path=\"" + f.root["file/vst3"].getFullPathName()
                                              + "\" CLAP_Path=\"" + f.root["file/clap"].getFullPathName() + "\"/>");
        // The folders named in the settings file do not exist yet, and neither action may create
        // them just by looking into them.
        const auto before = snapshotTree (f.root.get());

        // --list takes no formats while --uninstall needs them. Uninstalling where nothing is
        // installed still gives 0.
        EXPECT_EQ (f.run (juce::String (action) == "--list" ? juce::StringArray ("--list") : juce::StringArray ("--uninstall", "all")), 0);

        EXPECT_EQ (snapshotTree (f.root.get()), before);
    }
}

TEST (RunLog, RunsSharingOneLogKeepEveryLineWhole)
{
    // Each writer opens the log itself, as concurrent runs do; they start together.
    constexpr int numWriters = 8;
    constexpr int numLines = 60;
    TemporaryFolder folder;
    const auto logFile = folder["shared.log"];
    std::atomic<bool> go { false };
    std::vector<std::thread> writers;

    for (int w = 0; w < numWriters; ++w)
    {
        // w is captured by value because the loop goes on changing it. The rest is captured by
        // reference, which holds since all threads are joined before these locals end.
        writers.emplace_back ([&, w]
                              {
                                  RunLog log;
                                  ASSERT_TRUE (log.open (logFile));

                                  // The writers wait until all of them have been started, so that
                                  // their writes overlap instead of following one another.
                                  while (! go)
                                      std::this_thread::yield();

                                  // The number of padding characters depends on the writer, 40 for
                                  // the first and 47 for the last, so a cut or mixed line matches
                                  // no expected one.
                                  for (int n = 0; n < numLines; ++n)
                                      EXPECT_TRUE (log.write ("run " + juce::String (w) + " line " + juce::String (n) + " " + juce::String::repeatedString ("x", 40 + w))); });
    }

    go = true;

    for (auto& writer : writers)
        writer.join();

    // The writers' lines may interleave in any order, so order is ignored. A multiset still counts
    // duplicates, which a set would hide.
    std::multiset<juce::String> found, expected;

    for (const auto& line : juce::StringArray::fromLines (logFile.loadFileAsString().trimEnd()))
        found.insert (line.fromFirstOccurrenceOf (" ", false, false));

    for (int w = 0; w < numWriters; ++w)
        for (int n = 0; n < numLines; ++n)
            expected.insert ("run " + juce::String (w) + " line " + juce::String (n) + " " + juce::String::repeatedString ("x", 40 + w));

    // 8 writers with 60 lines each give 480. The sizes come first because a lost or split line
    // then shows as a number.
    EXPECT_EQ (found.size(), expected.size());
    EXPECT_TRUE (found == expected);
}

TEST (RunLog, TimesAreLocalWithTheirOffset)
{
    struct Case
    {
        const char* zone; // POSIX TZ rules, so no time-zone database is needed
        const char* expected;
    };

    // In POSIX rules the sign is the reverse of the printed offset: "CET-1" lies one hour east of
    // UTC and prints +01:00. For "IST-5:30", 16:02:42 plus 5:30 is 21:32:42; for "NST3:30", minus
    // 3:30 is 12:32:42.
    const Case cases[] = {
        { "UTC0", "2026-12-18T16:02:42+00:00" },
        { "CET-1", "2026-12-18T17:02:42+01:00" },
        { "IST-5:30", "2026-12-18T21:32:42+05:30" },
        { "NST3:30", "2026-12-18T12:32:42-03:30" },
        { "PST8", "2026-12-18T08:02:42-08:00" },
    };

    const auto* previous = std::getenv ("TZ");
    // Copied at once, because setenv below may invalidate the pointer that getenv returned.
    const juce::String saved (previous == nullptr ? "" : previous);
    // Months count from 0, so 11 is December. The final false makes the given time UTC, so the
    // instant does not depend on the machine's zone.
    const juce::Time instant (2026, 11, 18, 16, 2, 42, 0, false);

    for (const auto& c : cases)
    {
        setenv ("TZ", c.zone, 1);
        // A changed TZ is sure to reach the C library's local time functions only after tzset.
        tzset();
        EXPECT_EQ (RunLog::formatTime (instant), c.expected) << c.zone;
    }

    // Unset and empty are different states: unset means the system's own zone, so an empty value
    // must not be put in its place.
    if (previous == nullptr)
        unsetenv ("TZ");
    else
        setenv ("TZ", saved.toRawUTF8(), 1);

    // Makes the restored zone take effect for the tests that follow in this process.
    tzset();
}
