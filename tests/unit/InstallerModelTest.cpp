/*
 * Runs InstallerModel against real files in a temporary folder, covering its starts, folder
 * changes, detection and passes. A test builds a ModelFixture, then the model from the fixture's
 * Setup, putting any files it needs on disk before the call under test. Results are checked both
 * through the model's getters and on disk, with the fixture's own paths as the reference. Where
 * several entry points should agree, a table of lambdas puts them through the same checks.
 */
#include "installer/core/InstallerModel.h"
#include "resources/EmbeddedResources.h"
#include "settings/SettingsText.h"
#include "tests/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
/** The installer's world in one temporary folder: the settings file in
    config/, each format's default folder below folders/.
*/
struct ModelFixture
{
    ModelFixture()
    {
        // Names the file without writing it; the tests that begin with no settings file rely on
        // that.
        setup.settingsFile = root["config"].getChildFile (SettingsText::fileName);

        // Slot i belongs to format i, which lets the tests index the array with PluginFormat::CLAP
        // and the like.
        for (int i = 0; i < PluginFormat::count; ++i)
            setup.defaultFolders[(size_t) i] = root["folders"].getChildFile (PluginFormat::get (i).formatName);

        setup.archives = EmbeddedResources::getFormatArchives();
    }

    // Builds a path from the fixture's Setup and creates nothing, so it keeps pointing at the
    // default place even after a model has been given another folder.
    juce::File defaultBundle (int format) const { return makeBundleFile (setup.defaultFolders[(size_t) format], runTimeProductName(), format); }

    TemporaryFolder root;
    InstallerModel::Setup setup;
};

// The braces clear every slot before one is set, so only (PluginFormat::CLAP) leaves VST3 off. The
// index is not checked, so format must be from 0 to count - 1.
std::array<bool, PluginFormat::count> only (int format)
{
    std::array<bool, PluginFormat::count> selection {};
    selection[(size_t) format] = true;
    return selection;
}
} // namespace

TEST (InstallerModel, BuildingItTouchesNothingAndTheWindowsStartWritesTheDefaultsAndSelectsWhatExists)
{
    ModelFixture f;
    // JUCE's create() makes an empty file and its missing parent folders. That is why CLAP's
    // default folder is the one expected to exist below, and it shows that a bundle path merely
    // existing is enough to be selected.
    f.defaultBundle (PluginFormat::CLAP).create();

    InstallerModel model (f.setup);
    EXPECT_FALSE (f.setup.settingsFile.exists());
    EXPECT_FALSE (f.setup.defaultFolders[PluginFormat::VST3].exists());

    for (int i = 0; i < PluginFormat::count; ++i)
        EXPECT_FALSE (model.isSelected (i)) << "nothing is looked at before the start";

    model.startForWindow();

    EXPECT_EQ (f.setup.settingsFile.loadFileAsString(),
               SettingsText::createDefault (SettingsFile::getFolderPaths (f.setup.defaultFolders))->toString());

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        SCOPED_TRACE (PluginFormat::get (i).formatName);
        EXPECT_EQ (f.setup.defaultFolders[(size_t) i].isDirectory(), i == PluginFormat::CLAP) << "a default folder is made by the install";
        EXPECT_EQ (model.getBundleFile (i), f.defaultBundle (i));
        EXPECT_EQ (model.isSelected (i), i == PluginFormat::CLAP);
    }
}

TEST (InstallerModel, EachStartReadsTheFoldersTheFileNamesAndOnlyTheReadOnlyOneWritesNothing)
{
    struct Case
    {
        const char* name;
        // Returns the messages of the start, where empty means nothing went wrong. The window's
        // start yields none, so its lambda hands back an empty list.
        std::function<juce::StringArray (InstallerModel&)> start;
        // The first flag is checked with no settings file on disk, the second with a file that
        // names a folder not yet made.
        bool writesTheMissingFile, makesTheNamedFolder;
    };

    const Case cases[] = {
        { "the window's", [] (InstallerModel& m)
          { m.startForWindow(); return juce::StringArray(); },
          true,
          true },
        { "an install's", [] (InstallerModel& m)
          { return m.loadOrCreateSettings(); },
          true,
          false },
        { "a listing's", [] (InstallerModel& m)
          { return m.readSettings(); },
          false,
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        {
            // Has its own fixture, so a settings file written by this start cannot reach the
            // second half of the case.
            ModelFixture missing;
            InstallerModel model (missing.setup);
            EXPECT_TRUE (c.start (model).isEmpty());
            EXPECT_EQ (missing.setup.settingsFile.existsAsFile(), c.writesTheMissingFile);
            EXPECT_EQ (model.getFolders(), missing.setup.defaultFolders);
        }

        ModelFixture named;
        const auto elsewhere = named.root["elsewhere"];
        // Asserted rather than expected: without this file, the checks below would run against a
        // missing one again.
        ASSERT_TRUE (SettingsFile::storeFolder (named.setup.settingsFile, "CLAP_Path", elsewhere.getFullPathName(), SettingsFile::getFolderPaths (named.setup.defaultFolders)));
        // Kept to show that no kind of start rewrites a settings file that is already there.
        const auto before = named.setup.settingsFile.loadFileAsString();

        InstallerModel model (named.setup);
        c.start (model);
        EXPECT_EQ (model.getFolder (PluginFormat::CLAP), elsewhere);
        EXPECT_EQ (elsewhere.isDirectory(), c.makesTheNamedFolder);
        EXPECT_EQ (model.getFolder (PluginFormat::VST3), named.setup.defaultFolders[PluginFormat::VST3]);
        EXPECT_EQ (named.setup.settingsFile.loadFileAsString(), before);
    }
}

TEST (InstallerModel, TheWindowsStartSettlesAKilledPassBeforeItSelects)
{
    ModelFixture f;
    const auto bundle = f.defaultBundle (PluginFormat::VST3);
    const auto staging = InstallEngine::getStagingPath (bundle);
    const auto aside = InstallEngine::getAsidePath (bundle);
    // The two folders hold differently named files, so finding "whole" in the bundle afterwards
    // proves that the old copy was put back and not the half-made one.
    ASSERT_TRUE (staging.getChildFile ("half").create());
    ASSERT_TRUE (aside.getChildFile ("whole").create()); // the old bundle, moved aside when the pass was killed

    InstallerModel model (f.setup);
    model.startForWindow();

    EXPECT_FALSE (staging.exists());
    EXPECT_FALSE (aside.exists());
    EXPECT_TRUE (bundle.getChildFile ("whole").existsAsFile());
    // Nothing was at the bundle's path before the start, so selecting before settling would leave
    // VST3 off.
    EXPECT_TRUE (model.isSelected (PluginFormat::VST3)) << "the bundle put back counts as there";
}

TEST (InstallerModel, FoldersChangeByExactSettingsKeyOrForOneRun)
{
    ModelFixture f;
    InstallerModel model (f.setup);
    const auto other = f.root["other"];

    model.setFolderForKey ("CLAP_Path", other.getFullPathName());
    EXPECT_EQ (model.getFolder (PluginFormat::CLAP), other);
    EXPECT_EQ (model.getBundleFile (PluginFormat::CLAP), makeBundleFile (other, runTimeProductName(), PluginFormat::CLAP));

    // These differ from the real key by case, by a trailing space and by the missing suffix; each
    // must leave the folder at other.
    for (const auto* key : { "clap_path", "CLAP_Path ", "CLAP" })
        model.setFolderForKey (key, f.root["wrong"].getFullPathName());

    EXPECT_EQ (model.getFolder (PluginFormat::CLAP), other) << "keys are compared exactly";

    // An empty path clears the folder instead of bringing the default back.
    model.setFolderForKey ("CLAP_Path", {});
    EXPECT_EQ (model.getFolder (PluginFormat::CLAP), juce::File());
    EXPECT_EQ (model.getBundleFile (PluginFormat::CLAP), juce::File()) << "no folder, no bundle";

    model.setFolder (PluginFormat::AAX, other);
    EXPECT_EQ (model.getFolder (PluginFormat::AAX), other);
    EXPECT_FALSE (f.setup.settingsFile.exists()) << "a run's folder is not stored";
}

// The screen detects on every paint: each folder change, whichever way it comes,
// is what the next detection looks in.
TEST (InstallerModel, DetectionLooksInTheFolderInForceAfterEachChange)
{
    ModelFixture f;
    const auto current = f.root["current"], older = f.root["older"], empty = f.root["empty"];
    // The two folders hold different versions, so a result left over from the previous folder
    // shows up as the wrong number.
    placePeFixture ("version_4_2_0_0.dll", getVersionFile (makeBundleFile (current, runTimeProductName(), PluginFormat::VST3), runTimeProductName(), PluginFormat::VST3));
    placePeFixture ("version_4_1_0_0.dll", getVersionFile (makeBundleFile (older, runTimeProductName(), PluginFormat::VST3), runTimeProductName(), PluginFormat::VST3));
    InstallerModel model (f.setup);

    // Run in order on one model, each change starting from the folder the last one left. Ending on
    // current again, after two steps that find nothing, shows that an empty result does not stick
    // either.
    const std::function<void()> changes[] = {
        [&]
        { model.setFolderForKey ("VST3_Path", current.getFullPathName()); },
        [&]
        { model.setFolder (PluginFormat::VST3, older); },
        [&]
        { model.setFolderForKey ("VST3_Path", empty.getFullPathName()); },
        [&]
        { model.setFolderForKey ("VST3_Path", {}); },
        [&]
        { model.setFolder (PluginFormat::VST3, current); },
    };
    // The version each folder holds, whatever the product's own version: "" for none.
    const char* expected[] = { "4.2.0.0", "4.1.0.0", "", "", "4.2.0.0" };

    for (size_t i = 0; i < std::size (changes); ++i)
    {
        changes[i]();
        const auto found = model.detectInstallState (PluginFormat::VST3);
        EXPECT_EQ (found.version, juce::String (expected[i])) << "change " << i;
        // *expected[i] == 0 is true for "", so changes 2 and 3 must report notInstalled. The
        // others need only report some other state, since which one may depend on the product's
        // own version.
        EXPECT_EQ (found.state == InstallState::notInstalled, *expected[i] == 0) << "change " << i;
    }
}

TEST (InstallerModel, APassOnItsOwnThreadAndOneOnTheCallersLeaveTheSameBundleAndSelection)
{
    struct Case
    {
        const char* name;
        std::function<void (InstallerModel&, bool uninstall)> pass;
    };

    const Case cases[] = {
        { "the window's, on its own thread", [] (InstallerModel& m, bool uninstall)
          {
        m.startPass (uninstall);
        // Nothing holds the thread back, so a short pass may already be over; the check relies on
        // a pass counting as running until finishPass collects it.
        EXPECT_TRUE (m.isPassRunning());
        m.startPass (uninstall); // a second start while it runs is ignored
        // Without this wait, finishPass could be called before there is a finished pass to
        // collect.
        m.waitForPass();
        EXPECT_TRUE (m.finishPass());
        EXPECT_FALSE (m.isPassRunning());
        EXPECT_FALSE (m.finishPass()) << "collected once";
         } },
        { "the command line's, on the caller's", [] (InstallerModel& m, bool uninstall)
          { m.runPass (uninstall); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ModelFixture f;
        InstallerModel model (f.setup);
        // Selected by hand because no start is run here; the folders in force are the defaults
        // from Setup.
        model.setSelection (only (PluginFormat::CLAP));

        c.pass (model, false);
        EXPECT_TRUE (model.getPassResult().succeeded());
        EXPECT_EQ (model.detectInstallState (PluginFormat::CLAP).state, InstallState::installed);
        EXPECT_FALSE (f.defaultBundle (PluginFormat::VST3).exists());
        EXPECT_FALSE (model.isSelected (PluginFormat::CLAP)) << "a format the pass processed is deselected";

        // The install has just deselected CLAP, so without this the uninstall would have no format
        // to work on and the bundle would stay.
        model.setSelection (only (PluginFormat::CLAP));
        c.pass (model, true);
        EXPECT_TRUE (model.getPassResult().succeeded());
        // Tells this result from the install's, which also succeeded.
        EXPECT_TRUE (model.getPassResult().uninstall);
        EXPECT_FALSE (f.defaultBundle (PluginFormat::CLAP).exists());
    }
}
