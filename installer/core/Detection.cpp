#include "installer/core/Detection.h"

#include "installer/core/PluginFormat.h"
#include "platform/FileVersion.h"

juce::File makeBundleFile (const juce::File& folder, const juce::String& productName, int formatIndex)
{
    if (folder.getFullPathName().isEmpty())
        return {};

    return folder.getChildFile (PluginFormat::getBundleName (formatIndex, productName));
}

bool pathExists (const juce::File& path)
{
    return path.getFullPathName().isNotEmpty() && path.exists();
}

juce::File getVersionFile (const juce::File& bundle, const juce::String& productName, int formatIndex)
{
    const auto inner = PluginFormat::getVersionFilePath (formatIndex, productName);
    return inner.isEmpty() ? bundle : bundle.getChildFile (inner);
}

DetectionResult detectInstallState (const juce::File& bundle, const juce::String& productName, const juce::String& productVersion, int formatIndex)
{
    return detectInstallState (bundle, getVersionFile (bundle, productName, formatIndex), productVersion);
}

DetectionResult detectInstallState (const juce::File& bundle, const juce::File& versionFile, const juce::String& productVersion)
{
    // A bundle that is its own plug-in file (CLAP) needs no separate existence test:
    // the look before the read tells that too.
    const bool bundleIsVersionFile = versionFile == bundle;

    if (bundle.getFullPathName().isEmpty() || (! bundleIsVersionFile && ! pathExists (bundle)))
        return {};

    // Only a regular file is read: a named pipe or a device there would block
    // the read, and with it the screen. Anything else reads as no version, as
    // an unreadable file does.
    const auto found = readRegularPluginFileVersion (versionFile);

    if (bundleIsVersionFile && ! found.exists)
        return {};

    if (found.version.isEmpty())
        return { InstallState::installed, {} };

    // Natural order: 4.10.0.0 is above 4.9, and 1.0.3.0 above "1.0.3".
    const auto state = found.version.compareNatural (productVersion, false) < 0 ? InstallState::needsUpdate
                                                                                : InstallState::installed;
    return { state, found.version };
}

juce::String getStatusText (const DetectionResult& result)
{
    const auto label = getInstallStateLabel (result.state);

    if (result.state == InstallState::notInstalled || result.version.isEmpty())
        return label;

    return "v" + result.version + " " + label;
}
