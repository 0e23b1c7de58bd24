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

juce::String describeFailure (Failure failure)
{
    switch (failure)
    {
        case Failure::none:
            break;
        case Failure::noDestination:
            return "it has no destination folder";
        case Failure::cannotCreateFolder:
            return "the folder cannot be created";
        case Failure::writeFailed:
            return "the disk is full or a write was refused";
        case Failure::damagedArchive:
            return "the archive is damaged";
        case Failure::cannotReplace:
            return "the old bundle cannot be replaced";
        case Failure::cannotRemove:
            return "the bundle cannot be removed";
    }

    return {};
}

static Failure extractToStaging (const Archive& archive, const juce::File& staging)
{
    // One private heap copy of the archive at a time, released when this returns.
    const juce::MemoryBlock copy (archive.data, archive.size);
    const ZipCatalog catalog (copy.getData(), copy.getSize());

    if (! catalog.isValid() || catalog.getEntries().empty())
        return Failure::damagedArchive;

    juce::String root;

    for (const auto& entry : catalog.getEntries())
    {
        auto levels = ZipCatalog::splitEntryPath (entry.name);

        if (levels.isEmpty())
            return Failure::damagedArchive;

        // Every entry lies below the one root, the bundle, which becomes the staging path.
        if (root.isEmpty())
            root = levels[0];
        else if (levels[0] != root)
            return Failure::damagedArchive;

        levels.remove (0);
        const auto target = levels.isEmpty() ? staging : staging.getChildFile (levels.joinIntoString ("/"));

        if (entry.isDirectory)
        {
            if (! target.createDirectory())
                return Failure::writeFailed;
        }
        else if (const auto extraction = catalog.extractEntry (entry, target); extraction != ZipCatalog::Extraction::written)
        {
            return extraction == ZipCatalog::Extraction::damaged ? Failure::damagedArchive : Failure::writeFailed;
        }
    }

    return Failure::none;
}

Outcome installBundle (const Archive& archive, const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty())
        return { Failure::noDestination };

    const auto staging = getStagingPath (bundle);
    const auto aside = getAsidePath (bundle);

    if (! bundle.getParentDirectory().createDirectory())
        return { Failure::cannotCreateFolder };

    if (! removePath (staging))
        return { Failure::writeFailed };

    if (const auto failure = extractToStaging (archive, staging); failure != Failure::none)
    {
        staging.deleteRecursively();
        return { failure };
    }

    const bool hadBundle = bundle.exists();

    if (hadBundle && (! removePath (aside) || ! bundle.moveFileTo (aside)))
    {
        staging.deleteRecursively();
        return { Failure::cannotReplace };
    }

    if (! staging.moveFileTo (bundle))
    {
        if (hadBundle)
            aside.moveFileTo (bundle);

        staging.deleteRecursively();
        return { Failure::cannotReplace };
    }

    // The new bundle is in place; an aside copy that will not go is cleared at the next start.
    if (hadBundle)
        aside.deleteRecursively();

    return {};
}

Outcome uninstallBundle (const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty() || ! bundle.exists())
        return {};

    const auto removal = getRemovalPath (bundle);

    if (! removePath (removal) || ! bundle.moveFileTo (removal) || ! removal.deleteRecursively())
        return { Failure::cannotRemove };

    return {};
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
        Outcome outcome;

        if (! uninstall)
            outcome = installBundle (archives[(size_t) i], bundle);
        else if (bundle.getFullPathName().isNotEmpty())
            outcome = uninstallBundle (bundle);

        if (outcome.succeeded())
        {
            result.doneFormats.add (i);
        }
        else
        {
            result.failedFormats.add (i);
            result.failures[(size_t) i] = outcome.failure;
        }

        selected[(size_t) i] = false;
    }

    return result;
}
} // namespace InstallEngine
