// Faults in the install pass: a write limit reached inside an archive, a destination that
// cannot be created, a rename that fails, and the process killed at random moments. Afterwards every bundle is
// exactly the old one or exactly the new one, never a mixture, and the outcome says so.

#include "../TestSupport.h"
#include "ChildProcess.h"
#include "installer/MainComponent.h"
#include "installer/core/Detection.h"
#include "installer/core/InstallEngine.h"
#include "resources/EmbeddedResources.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace TestSupport;
using Tree = std::map<juce::String, std::string>;

namespace
{
const juce::String productName = runTimeProductName(); // the embedded archives' product

juce::File bundleIn (const juce::File& folder, int format) { return makeBundleFile (folder, productName, format); }

// An old bundle of the format's kind whose every file differs from the new one's.
void placeOldBundle (const juce::File& folder, int format)
{
    const auto bundle = bundleIn (folder, format);

    if (format == PluginFormat::CLAP)
    {
        folder.createDirectory();
        bundle.replaceWithText ("clap 4.1.0 binary");
        return;
    }

    const auto binary = bundle.getChildFile (PluginFormat::getVersionFilePath (format, productName));
    binary.getParentDirectory().createDirectory();
    binary.replaceWithText (juce::String (PluginFormat::get (format).formatName) + " 4.1.0 binary");
    bundle.getChildFile ("only-in-4.1.txt").replaceWithText ("removed in 4.2");
}

/** Each format's destination folder as it is with only the old bundle, and with only the new one. */
struct Reference
{
    std::array<Tree, PluginFormat::count> oldTree, newTree;

    static const Reference& get()
    {
        static const Reference reference;
        return reference;
    }

private:
    Reference()
    {
        const auto archives = EmbeddedResources::getFormatArchives();

        for (int i = 0; i < PluginFormat::count; ++i)
        {
            TemporaryFolder oldFolder, newFolder;
            placeOldBundle (oldFolder.get(), i);
            oldTree[(size_t) i] = snapshotTree (oldFolder.get());

            const auto& archive = archives[(size_t) i];
            InstallEngine::installBundle (archive, bundleIn (newFolder.get(), i));
            newTree[(size_t) i] = snapshotTree (newFolder.get());
        }
    }
};

/** A fresh home whose settings file names one destination folder per format. */
struct Destinations
{
    Destinations()
    {
        juce::StringArray paths;

        for (int i = 0; i < PluginFormat::count; ++i)
            paths.add (folder (i).getFullPathName());

        SettingsFile::write (*SettingsText::createDefault (paths), home.settingsFile());
    }

    juce::File folder (int format) const { return home.root[PluginFormat::get (format).formatName]; }
    juce::File bundle (int format) const { return bundleIn (folder (format), format); }

    /** "old", "new", "none", or "mixed" when the folder holds anything else. */
    juce::String state (int format) const
    {
        const auto tree = snapshotTree (folder (format));

        if (tree == Reference::get().oldTree[(size_t) format])
            return "old";
        if (tree == Reference::get().newTree[(size_t) format])
            return "new";
        if (tree.empty())
            return "none";

        return "mixed";
    }

    void placeOldBundles() const
    {
        for (int i = 0; i < PluginFormat::count; ++i)
        {
            folder (i).deleteRecursively();
            placeOldBundle (folder (i), i);
        }
    }

    FreshHome home;
    const ScopedUserFolders forTheChild { home.home, home.config }; ///< the child screen starts on the machine's folders
};
} // namespace

TEST (InstallFaults, AWriteLimitInsideTheArchiveFailsThatFormatAndKeepsItsOldBundle)
{
    // 4 MB lets the small entries through and stops every format's 12 MB plug-in binary midway.
    const juce::String limit (4 * 1024 * 1024);

    for (int format = 0; format < PluginFormat::count; ++format)
    {
        SCOPED_TRACE (PluginFormat::get (format).formatName);
        Destinations destinations;
        placeOldBundle (destinations.folder (format), format);

        // Only the format with a bundle is selected at start-up, as the screen does.
        ChildProcess screen ({ "screen-install", limit });
        ASSERT_TRUE (screen.started());
        screen.wait();

        EXPECT_TRUE (screen.exitedWith (0)) << screen.getOutput();
        EXPECT_TRUE (screen.getOutput().contains ("result Could not install " + juce::String (PluginFormat::get (format).formatName) + "\n"))
            << screen.getOutput();

        for (int i = 0; i < PluginFormat::count; ++i)
            EXPECT_EQ (destinations.state (i), i == format ? "old" : "none");
    }
}

TEST (InstallFaults, ADestinationThatCannotBeCreatedFailsOnlyThatFormat)
{
    struct Case
    {
        const char* name;
        const char* plainFile; // below the VST3 folder's parent
        const char* vst3Folder;
    };

    const Case cases[] = {
        { "a plain file where the folder must be", "VST3", "VST3" },
        { "a plain file where a parent folder must be", "blocked", "blocked/inside/VST3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Destinations destinations;
        const auto root = destinations.home.root.get();
        const auto plainFile = root.getChildFile (c.plainFile);
        plainFile.replaceWithText ("not a folder");

        SettingsFile::storeFolder (destinations.home.settingsFile(), "VST3_Path", root.getChildFile (c.vst3Folder).getFullPathName(), {});

        MainComponent screen (destinations.home.model());
        screen.buttonClicked (screen.findButton ("SELECT_ALL"));
        screen.buttonClicked (screen.findButton ("INSTALL"));
        screen.waitForPass(); // INSTALL runs the pass on its own thread

        EXPECT_TRUE (screen.isInstallDone());
        EXPECT_EQ (screen.getModel().getPassResult().describeFailure(), "Could not install VST3");
        EXPECT_EQ (plainFile.loadFileAsString(), "not a folder");
        EXPECT_FALSE (InstallEngine::getStagingPath (screen.getBundleFile (PluginFormat::VST3)).exists());
        EXPECT_EQ (destinations.state (PluginFormat::CLAP), "new");
        EXPECT_EQ (destinations.state (PluginFormat::AAX), "new");
    }
}

// The rename that takes the staged bundle live fails (EXDEV, as between two file systems,
// injected by strace), and in one case the process is killed as soon as anything but the
// old bundle shows under the bundle's name (its writes slowed down, so that a copy would
// be caught halfway): the format fails, the old bundle is put back or stays aside for the
// next start, and never is a half copy left under the bundle's name.
TEST (InstallFaults, ARenameThatFailsKeepsTheOldBundleAndNeverBecomesACopy)
{
    const auto strace = juce::File ("/usr/bin/strace");

    if (! strace.existsAsFile())
        GTEST_SKIP() << "strace is missing: tools/install-deps.sh installs it";

    struct Case
    {
        const char* name;
        int format;
        bool killOnAChangedBundle;
    };

    const Case cases[] = {
        { "CLAP, the rename fails", PluginFormat::CLAP, false },
        { "VST3, the rename fails", PluginFormat::VST3, false },
        { "CLAP, the rename fails and the process is killed when the bundle's name changes", PluginFormat::CLAP, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Destinations destinations;
        placeOldBundle (destinations.folder (c.format), c.format);
        const auto bundle = destinations.bundle (c.format);
        const auto oldBundle = snapshotTree (destinations.folder (c.format));
        const auto oldSize = bundle.getSize();

        // Only this format is selected, and nothing is left to recover: the pass's first
        // rename moves the old bundle aside, its second brings the new one in.
        juce::StringArray launcher { "/usr/bin/env", "ASAN_OPTIONS=" + juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {}) + ":detect_leaks=0", strace.getFullPathName(), "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2,write", "-e", "inject=rename,renameat,renameat2:error=EXDEV:when=2" };

        if (c.killOnAChangedBundle)
            launcher.addArray ({ "-e", "inject=write:delay_enter=2000" });

        {
            ChildProcess screen ({ "screen-install" }, launcher);
            ASSERT_TRUE (screen.waitForLine ("ready")) << screen.getOutput();

            if (c.killOnAChangedBundle)
            {
                const auto pid = screen.getOutput().fromFirstOccurrenceOf ("pid ", false, false).getIntValue();

                while (! screen.hasEnded())
                {
                    if (bundle.existsAsFile() && bundle.getSize() != oldSize)
                    {
                        kill (pid, SIGKILL);
                        break;
                    }

                    juce::Thread::sleep (1);
                }
            }

            screen.wait();
            const bool killed = ! screen.getOutput().contains ("result ");

            if (! killed)
            {
                EXPECT_TRUE (screen.getOutput().contains ("result Could not install " + juce::String (PluginFormat::get (c.format).formatName) + "\n"))
                    << screen.getOutput();
            }
        }

        // The next start puts right whatever is left.
        InstallEngine::recoverBundle (bundle);
        EXPECT_TRUE (snapshotTree (destinations.folder (c.format)) == oldBundle) << "the old bundle is not whole: " << destinations.state (c.format);
    }
}

TEST (InstallFaults, AKilledPassIsRecoveredToWholeBundlesAndTheNextPassCompletes)
{
    const int killPoints = 24;
    const auto seed = juce::SystemStats::getEnvironmentVariable ("QF_KILL_SEED", juce::String (juce::Time::currentTimeMillis())).getLargeIntValue();
    juce::Random random (seed);
    std::cout << "kill seed " << seed << " (set QF_KILL_SEED to repeat)" << std::endl;

    Destinations destinations;
    std::array<juce::File, PluginFormat::count> bundles;

    for (int i = 0; i < PluginFormat::count; ++i)
        bundles[(size_t) i] = destinations.bundle (i);

    using Clock = std::chrono::steady_clock;

    // One pass left to finish gives the span the kills are spread over.
    destinations.placeOldBundles();
    Clock::duration passLength {};
    {
        ChildProcess screen ({ "screen-install" });
        ASSERT_TRUE (screen.waitForLine ("ready")) << screen.getOutput();
        const auto start = Clock::now();
        ASSERT_TRUE (screen.waitForLine ("result SUCCESS")) << screen.getOutput();
        passLength = Clock::now() - start;
        screen.wait();
    }

    std::map<juce::String, int> outcomes;
    int killedMidPass = 0;

    for (int point = 0; point < killPoints; ++point)
    {
        // One moment at random in each of the equal slices of the pass, and a little past its end.
        const auto delay = std::chrono::duration_cast<Clock::duration> (passLength * 1.1 * ((point + random.nextDouble()) / killPoints));
        SCOPED_TRACE ("kill point " + juce::String (point) + " after "
                      + juce::String (std::chrono::duration<double, std::milli> (delay).count(), 1) + " ms");

        destinations.placeOldBundles();
        {
            ChildProcess screen ({ "screen-install" });
            ASSERT_TRUE (screen.waitForLine ("ready")) << screen.getOutput();
            std::this_thread::sleep_for (delay);
            screen.killNow();
            screen.wait();

            if (screen.wasKilled())
                ++killedMidPass;
        }

        // The next start's recovery, before anything else looks at the bundles.
        for (const auto& bundle : bundles)
            InstallEngine::recoverBundle (bundle);

        juce::StringArray states;

        for (int i = 0; i < PluginFormat::count; ++i)
        {
            const auto state = destinations.state (i);
            EXPECT_TRUE (state == "old" || state == "new") << PluginFormat::get (i).formatName << " is " << state;
            states.add (state);
        }

        ++outcomes[states.joinIntoString (" ")];

        std::array<bool, PluginFormat::count> selected { true, true, true };
        EXPECT_TRUE (InstallEngine::runPass (selected, bundles, EmbeddedResources::getFormatArchives(), false).succeeded());

        for (int i = 0; i < PluginFormat::count; ++i)
            EXPECT_EQ (destinations.state (i), "new") << PluginFormat::get (i).formatName << " after the next pass";
    }

    std::cout << killPoints << " kills over a " << std::chrono::duration<double, std::milli> (passLength).count()
              << " ms pass, " << killedMidPass << " before the process ended; VST3 CLAP AAX after recovery:" << std::endl;

    for (const auto& [states, count] : outcomes)
        std::cout << "  " << states << ": " << count << std::endl;

    // The kills must have landed inside the pass, not all before or after it.
    EXPECT_GE (killedMidPass, killPoints / 2);
    EXPECT_GE (outcomes.size(), 2u);
}
