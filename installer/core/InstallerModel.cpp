/*
 * Ties together the settings, the folders in force, the selection and the install or removal
 * passes. The settings calls fill the folders and the bundle paths follow from those, so the
 * folders must be settled before bundles are recovered, selected or installed. A pass runs on the
 * calling thread, or in a runner whose result and selection come back only through finishPass. The
 * plain fields have no lock, so the model belongs to one thread.
 */
#include "installer/core/InstallerModel.h"

#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "resources/EmbeddedResources.h"

InstallerModel::Setup InstallerModel::getMachineSetup()
{
    Setup machine;
    machine.settingsFile = SettingsFile::getSettingsFile (SettingsFile::getSettingsFolder());
    machine.defaultFolders = SettingsFile::getDefaultFolders();
    machine.archives = EmbeddedResources::getFormatArchives();
    return machine;
}

// The setup member is declared first, so it is already filled when folders copies from it; the
// moved-from parameter is not read again.
InstallerModel::InstallerModel (Setup setupToUse)
    : setup (std::move (setupToUse)),
      productName (makeRunTimeProductName (productText (ProductInfo::productName))),
      productVersion (productText (ProductInfo::productVersion)),
      folders (setup.defaultFolders)
{
}

InstallerModel::~InstallerModel()
{
    stopPass();
}

//==============================================================================
void InstallerModel::startForWindow()
{
    SettingsFile::loadOrCreate (setup.settingsFile, folders);

    // Whatever a killed pass left is settled before anything looks at the bundles.
    recoverBundles();
    // Comes after the recovery, which may put a bundle back from its aside copy: that bundle must
    // count as existing.
    selectExistingBundles();
}

juce::StringArray InstallerModel::readSettings()
{
    // A missing or unusable file leaves the defaults in force.
    juce::StringArray warnings;
    SettingsFile::readFolders (setup.settingsFile, folders, &warnings);
    return warnings;
}

juce::StringArray InstallerModel::loadOrCreateSettings()
{
    return SettingsFile::loadOrCreateFile (setup.settingsFile, folders);
}

void InstallerModel::recoverBundles()
{
    for (const auto& bundle : getBundles())
        InstallEngine::recoverBundle (bundle);
}

void InstallerModel::selectExistingBundles()
{
    for (int i = 0; i < PluginFormat::count; ++i)
        selected[(size_t) i] = pathExists (getBundleFile (i));
}

//==============================================================================
void InstallerModel::setFolderForKey (const juce::String& settingsKey, const juce::String& folderPath)
{
    for (int i = 0; i < PluginFormat::count; ++i)
        if (settingsKey == PluginFormat::get (i).settingsKey)
            folders[(size_t) i] = folderPath.isEmpty() ? juce::File() : juce::File (folderPath);
}

juce::File InstallerModel::getBundleFile (int formatIndex) const
{
    return makeBundleFile (folders[(size_t) formatIndex], productName, formatIndex);
}

DetectionResult InstallerModel::detectInstallState (int formatIndex) const
{
    // The paths follow from the folder and the product name alone, so they are
    // made again only when the folder changes; the file system is read every time.
    auto& paths = detectionPaths[(size_t) formatIndex];
    const auto& folder = folders[(size_t) formatIndex];

    // The made flag tells a fresh entry from an empty folder, whose path would compare equal. This
    // const method writes the mutable paths, so two threads must not call it at once.
    if (! paths.made || paths.folder.getFullPathName() != folder.getFullPathName())
    {
        const auto bundle = getBundleFile (formatIndex);
        paths = { true, folder, bundle, getVersionFile (bundle, productName, formatIndex) };
    }

    return ::detectInstallState (paths.bundle, paths.versionFile, productVersion);
}

std::array<juce::File, PluginFormat::count> InstallerModel::getBundles() const
{
    std::array<juce::File, PluginFormat::count> bundles;

    for (int i = 0; i < PluginFormat::count; ++i)
        bundles[(size_t) i] = getBundleFile (i);

    return bundles;
}

//==============================================================================
const InstallEngine::PassResult& InstallerModel::runPass (bool uninstall)
{
    passResult = InstallEngine::runPass (selected, getBundles(), setup.archives, uninstall);
    return passResult;
}

void InstallerModel::startPass (bool uninstall)
{
    if (runningPass != nullptr)
        return;

    // The runner works on copies: a folder or selection changed from here on does not reach this
    // pass, and finishPass overwrites the selection.
    runningPass = std::make_unique<PassRunner> (selected, getBundles(), setup.archives, uninstall);
    runningPass->start();
}

void InstallerModel::waitForPass()
{
    // Only waits: isPassRunning stays true until finishPass collects the result.
    if (runningPass != nullptr)
        runningPass->waitUntilFinished();
}

bool InstallerModel::finishPass()
{
    if (! isPassFinished())
        return false;

    // Both getters return references into the runner, so their values are copied before it is
    // destroyed.
    passResult = runningPass->getResult();
    selected = runningPass->getSelection();
    runningPass = nullptr;
    return true;
}

void InstallerModel::requestStop()
{
    if (runningPass != nullptr)
        runningPass->requestStop();
}

// Unlike finishPass, this leaves passResult and the selection as they were, so formats the pass
// completed stay selected.
void InstallerModel::stopPass()
{
    // The runner's end waits for the bundle under way: never left half swapped.
    runningPass = nullptr;
}
