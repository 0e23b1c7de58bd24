#include "installer/core/InstallEngine.h"

#include "installer/core/ZipCatalog.h"

namespace InstallEngine
{
static juce::File siblingWithSuffix (const juce::File& bundle, const char* suffix)
{
    return bundle.getSiblingFile ("." + bundle.getFileName() + suffix);
}

juce::File getStagingPath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".partial"); }
juce::File getAsidePath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".previous"); }
juce::File getRemovalPath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".removing"); }

static bool removePath (const juce::File& path)
{
    return ! path.exists() || path.deleteRecursively();
}

static bool extractToStaging (const Archive& archive, const juce::File& staging)
{
    // One private heap copy of the archive at a time, released when this returns.
    const juce::MemoryBlock copy (archive.data, archive.size);
    const ZipCatalog catalog (copy.getData(), copy.getSize());

    if (! catalog.isValid() || catalog.getEntries().empty())
        return false;

    juce::String root;

    for (const auto& entry : catalog.getEntries())
    {
        auto levels = ZipCatalog::splitEntryPath (entry.name);

        if (levels.isEmpty())
            return false;

        // Every entry lies below the one root, the bundle, which becomes the staging path.
        if (root.isEmpty())
            root = levels[0];
        else if (levels[0] != root)
            return false;

        levels.remove (0);
        const auto target = levels.isEmpty() ? staging : staging.getChildFile (levels.joinIntoString ("/"));

        if (entry.isDirectory)
        {
            if (! target.createDirectory())
                return false;
        }
        else if (! catalog.extractEntry (entry, target))
        {
            return false;
        }
    }

    return true;
}

bool installBundle (const Archive& archive, const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty())
        return false;

    const auto staging = getStagingPath (bundle);
    const auto aside = getAsidePath (bundle);

    if (! bundle.getParentDirectory().createDirectory() || ! removePath (staging))
        return false;

    if (! extractToStaging (archive, staging))
    {
        staging.deleteRecursively();
        return false;
    }

    const bool hadBundle = bundle.exists();

    if (hadBundle && (! removePath (aside) || ! bundle.moveFileTo (aside)))
    {
        staging.deleteRecursively();
        return false;
    }

    if (! staging.moveFileTo (bundle))
    {
        if (hadBundle)
            aside.moveFileTo (bundle);

        staging.deleteRecursively();
        return false;
    }

    // The new bundle is in place; an aside copy that will not go is cleared at the next start.
    if (hadBundle)
        aside.deleteRecursively();

    return true;
}

bool uninstallBundle (const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty() || ! bundle.exists())
        return true;

    const auto removal = getRemovalPath (bundle);

    if (! removePath (removal) || ! bundle.moveFileTo (removal))
        return false;

    return removal.deleteRecursively();
}

void recoverBundle (const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty())
        return;

    getStagingPath (bundle).deleteRecursively();
    getRemovalPath (bundle).deleteRecursively();

    const auto aside = getAsidePath (bundle);

    if (aside.exists())
    {
        if (bundle.exists())
            aside.deleteRecursively();
        else
            aside.moveFileTo (bundle);
    }
}

//==============================================================================
juce::String PassResult::describeFailure() const
{
    if (succeeded())
        return {};

    juce::StringArray names;

    for (auto index : failedFormats)
        names.add (PluginFormat::get (index).formatName);

    return juce::String (uninstall ? "Could not uninstall " : "Could not install ") + names.joinIntoString (", ");
}

juce::String PassResult::describeSuccess() const
{
    if (! succeeded())
        return {};

    if (doneFormats.isEmpty())
        return "Nothing was selected";

    juce::StringArray names;

    for (auto index : doneFormats)
        names.add (PluginFormat::get (index).formatName);

    return juce::String (uninstall ? "Removed " : "Installed ") + names.joinIntoString (", ");
}

PassResult runPass (std::array<bool, PluginFormat::count>& selected,
                    const std::array<juce::File, PluginFormat::count>& bundles,
                    const std::array<Archive, PluginFormat::count>& archives,
                    bool uninstall)
{
    PassResult result;
    result.uninstall = uninstall;

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        if (! selected[(size_t) i])
            continue;

        const auto& bundle = bundles[(size_t) i];
        bool ok = true;

        if (uninstall)
            ok = bundle.getFullPathName().isEmpty() || uninstallBundle (bundle);
        else
            ok = installBundle (archives[(size_t) i], bundle);

        if (ok)
            result.doneFormats.add (i);
        else
            result.failedFormats.add (i);

        selected[(size_t) i] = false;
    }

    return result;
}
} // namespace InstallEngine
