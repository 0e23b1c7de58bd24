#pragma once

#include "installer/core/Detection.h"
#include "installer/core/InstallEngine.h"
#include "installer/core/PassRunner.h"
#include "settings/SettingsFile.h"

#include <array>
#include <juce_core/juce_core.h>

/** The installer without its faces: the product's data, each format's
    destination folder and selection, the start-up over the settings file and
    the bundles, and the pass. The screen and the command line both work
    through one of these, so they start up and install the same way.

    Building one touches nothing on disk; each start-up step is called by the
    face that needs it, in the order it needs.
*/
class InstallerModel
{
public:
    /** What the installer works on: the machine's own in the program, temporary ones in tests. */
    struct Setup
    {
        juce::File settingsFile; ///< the shared settings file
        SettingsFile::Folders defaultFolders; ///< in force where the settings file names none
        std::array<InstallEngine::Archive, PluginFormat::count> archives; ///< in format order
    };

    /** The machine's settings file and default folders, and the embedded archives. */
    static Setup getMachineSetup();

    explicit InstallerModel (Setup);

    /** A pass still running is finished first: its bundle is never left half swapped. */
    ~InstallerModel();

    //==============================================================================
    /** The window's start: reads the settings file, or writes the default one
        when there is none, and creates the folders it names; settles what a
        killed pass left beside each bundle; selects each format whose bundle
        exists.
    */
    void startForWindow();

    /** Reads the folders the settings file names, writing nothing; the
        problems found, one line each.
    */
    juce::StringArray readSettings();

    /** Reads the settings file, or writes the default one when there is none,
        creating no folder; the problems found, one line each.
    */
    juce::StringArray loadOrCreateSettings();

    /** Settles, for every format, whatever a killed pass left beside its bundle. */
    void recoverBundles();

    /** Selects exactly the formats whose bundle exists now. */
    void selectExistingBundles();

    //==============================================================================
    const juce::String& getProductName() const noexcept { return productName; }
    const juce::String& getProductVersion() const noexcept { return productVersion; }
    const juce::File& getSettingsFile() const noexcept { return setup.settingsFile; }
    const SettingsFile::Folders& getDefaultFolders() const noexcept { return setup.defaultFolders; }

    juce::File getFolder (int formatIndex) const { return folders[(size_t) formatIndex]; }
    const SettingsFile::Folders& getFolders() const noexcept { return folders; }

    /** Puts a folder in force for this run only; an empty path leaves no folder. */
    void setFolder (int formatIndex, const juce::File& folder) { folders[(size_t) formatIndex] = folder; }

    /** The folder of the format whose settings key this is, exactly; any other key changes nothing. */
    void setFolderForKey (const juce::String& settingsKey, const juce::String& folderPath);

    /** The format's bundle: its destination folder's child named product name +
        bundle extension; empty when the format has no destination folder.
    */
    juce::File getBundleFile (int formatIndex) const;

    /** The format's installed state and version, read from the file system now. */
    DetectionResult detectInstallState (int formatIndex) const;

    bool isSelected (int formatIndex) const { return selected[(size_t) formatIndex]; }
    const std::array<bool, PluginFormat::count>& getSelection() const noexcept { return selected; }
    void setSelection (const std::array<bool, PluginFormat::count>& selection) { selected = selection; }
    void toggleSelection (int formatIndex) { selected[(size_t) formatIndex] = ! selected[(size_t) formatIndex]; }
    void selectAll() { selected.fill (true); }

    //==============================================================================
    /** Runs the pass over the selected formats on the calling thread; the
        selection is left as the pass leaves it.
    */
    const InstallEngine::PassResult& runPass (bool uninstall);

    /** Starts the pass over the selected formats on a thread of its own. Does
        nothing while one runs.
    */
    void startPass (bool uninstall);

    /** True while a started pass has not yet been collected by finishPass. */
    bool isPassRunning() const noexcept { return runningPass != nullptr; }

    /** True once a started pass has ended and finishPass may collect it. */
    bool isPassFinished() const noexcept { return runningPass != nullptr && runningPass->isFinished(); }

    /** Blocks until a running pass has ended. */
    void waitForPass();

    /** Takes an ended pass's result and selection; false when none has ended. */
    bool finishPass();

    /** The bundle under way is finished, no other begun. */
    void requestStop();

    /** Stops a running pass as requestStop does and waits for it; its result is dropped. */
    void stopPass();

    /** The running pass's progress; only while isPassRunning. */
    const InstallEngine::PassProgress& getPassProgress() const { return runningPass->getProgress(); }

    /** The last ended pass's outcome. */
    const InstallEngine::PassResult& getPassResult() const noexcept { return passResult; }

private:
    std::array<juce::File, PluginFormat::count> getBundles() const;

    const Setup setup;
    juce::String productName, productVersion;
    SettingsFile::Folders folders;
    std::array<bool, PluginFormat::count> selected {};

    // What detectInstallState looks at, per format: made from the folder that is
    // in force, and kept while it stays (the screen detects on every paint).
    struct DetectionPaths
    {
        bool made = false;
        juce::File folder, bundle, versionFile;
    };

    mutable std::array<DetectionPaths, PluginFormat::count> detectionPaths;

    std::unique_ptr<PassRunner> runningPass;
    InstallEngine::PassResult passResult;

    JUCE_DECLARE_NON_COPYABLE (InstallerModel)
};
