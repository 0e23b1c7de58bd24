#include "installer/core/InstallEngine.h"

#include "installer/core/ZipCatalog.h"
#include "platform/CommonDataFolder.h"
#include "platform/Durability.h"
#include "platform/FileLock.h"
#include "platform/SyncBatch.h"
#include "platform/WritableTree.h"

#include "installer/core/ProductInfo.h"

#include <unordered_set>

namespace InstallEngine
{
static juce::File siblingWithSuffix (const juce::File& bundle, const char* suffix)
{
    return bundle.getSiblingFile ("." + bundle.getFileName() + suffix);
}

juce::File getStagingPath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".partial"); }
juce::File getAsidePath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".previous"); }
juce::File getRemovalPath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".removing"); }

// Read-only files and folders of the user's would stop the deletion halfway; the
// user asked for the bundle to go, so they are made writable first.
static bool removePath (const juce::File& path)
{
    if (! path.exists() && ! path.isSymbolicLink())
        return true;

    makeTreeWritable (path);
    path.deleteRecursively();
    return ! path.exists() && ! path.isSymbolicLink();
}

juce::String describeFailure (Failure failure, const juce::String& formatName)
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
        case Failure::oldCopyRemains:
            return "the old bundle's copy cannot be removed";
        case Failure::busy:
            return "another installer is working on " + (formatName.isNotEmpty() ? formatName : juce::String ("this bundle"));
    }

    return {};
}

juce::File getLockFile (const juce::File& bundle)
{
    // One path, one name: as the file system compares names.
    auto path = bundle.getFullPathName();

    if (! juce::File::areFileNamesCaseSensitive())
        path = path.toLowerCase();

    const auto hash = juce::String::toHexString ((juce::int64) path.hashCode64()).paddedLeft ('0', 16);
    return getCommonDataFolder().getChildFile (ProductInfo::makerFolderName).getChildFile ("install-" + hash + ".lock");
}

namespace
{
    /** What the staging path holds once extracted: every file and folder written. */
    struct StagedTree
    {
        juce::Array<juce::File> files, folders;
    };

    Failure extractToStaging (const Archive& archive, const juce::File& staging, StagedTree& staged, PassProgress* progress)
    {
        // Read where the bytes lie, with no copy: an archive of any size costs
        // little memory, the more so as the pages extracted are given back.
        const ZipCatalog catalog (archive.data, archive.size, archive.mappedFromFile);

        if (! catalog.isValid() || catalog.getEntries().empty() || catalog.hasCollidingNames())
            return Failure::damagedArchive;

        juce::String root;

        // The names are all checked before the first byte is written.
        for (const auto& entry : catalog.getEntries())
        {
            const auto levels = ZipCatalog::splitEntryPath (entry.name);

            if (levels.isEmpty())
                return Failure::damagedArchive;

            // Every entry lies below the one root, the bundle, which becomes the staging path.
            if (root.isEmpty())
                root = levels[0];
            else if (levels[0] != root)
                return Failure::damagedArchive;
        }

        if (progress != nullptr)
        {
            juce::int64 total = 0;

            for (const auto& entry : catalog.getEntries())
                total += entry.uncompressedSize;

            progress->bytesDone = 0;
            progress->bytesTotal = total;
        }

        // The folders already listed, by path: a lookup per entry that does not grow with the tree.
        std::unordered_set<juce::String> listed;

        for (const auto& entry : catalog.getEntries())
        {
            auto levels = ZipCatalog::splitEntryPath (entry.name);
            levels.remove (0);
            const auto target = levels.isEmpty() ? staging : staging.getChildFile (levels.joinIntoString ("/"));

            // Folders are created on the way; each is synced once, after its files.
            for (auto folder = entry.isDirectory ? target : target.getParentDirectory();
                 folder.isAChildOf (staging.getParentDirectory()) && listed.insert (folder.getFullPathName()).second;
                 folder = folder.getParentDirectory())
            {
                staged.folders.add (folder);
            }

            if (entry.isDirectory)
            {
                if (! target.createDirectory())
                    return Failure::writeFailed;
            }
            else if (const auto extraction = catalog.extractEntry (entry, target, progress != nullptr ? &progress->bytesDone : nullptr); extraction != ZipCatalog::Extraction::written)
            {
                return extraction == ZipCatalog::Extraction::damaged ? Failure::damagedArchive : Failure::writeFailed;
            }
            else
            {
                staged.files.add (target);
            }
        }

        return Failure::none;
    }

    /** The bundle's lock, taken for one operation: a failure when another process kept it. */
    struct BundleLock
    {
        BundleLock (const juce::File& bundle, int waitMilliseconds)
            : lock (getLockFile (bundle), waitMilliseconds) {}

        // A lock that cannot be made at all (no common data folder, or not writable)
        // does not stop the pass: it runs as it did before there were locks.
        bool isBusy() const noexcept { return lock.getState() == FileLock::State::busy; }

        FileLock lock;
    };
} // namespace

Outcome installBundle (const Archive& archive, const juce::File& bundle, int lockWaitMilliseconds, PassProgress* progress)
{
    if (bundle.getFullPathName().isEmpty())
        return { Failure::noDestination };

    const BundleLock lock (bundle, lockWaitMilliseconds);

    if (lock.isBusy())
        return { Failure::busy };

    const auto folder = bundle.getParentDirectory();
    const auto staging = getStagingPath (bundle);
    const auto aside = getAsidePath (bundle);

    if (! folder.createDirectory())
        return { Failure::cannotCreateFolder };

    if (! removePath (staging))
        return { Failure::writeFailed };

    // The whole tree is written and checked first, then made durable in one
    // batch: its files, then its folders. Only then does it go live.
    StagedTree staged;
    auto failure = extractToStaging (archive, staging, staged, progress);

    if (failure == Failure::none && ! syncFilesThenFolders (staged.files, staged.folders))
        failure = Failure::writeFailed;

    if (failure != Failure::none)
    {
        removePath (staging);
        return { failure };
    }

    const bool hadBundle = bundle.exists() || bundle.isSymbolicLink();

    if (hadBundle && (! removePath (aside) || ! bundle.moveFileTo (aside)))
    {
        removePath (staging);
        return { Failure::cannotReplace };
    }

    if (! staging.moveFileTo (bundle))
    {
        if (hadBundle)
            aside.moveFileTo (bundle);

        removePath (staging);
        return { Failure::cannotReplace };
    }

    // The renames reach the disk before the old copy goes: after a power cut
    // the folder holds the new bundle, or the old one (put back at the next start).
    if (! syncFolder (folder))
        return { Failure::writeFailed };

    if (hadBundle && ! removePath (aside))
        return { Failure::oldCopyRemains };

    return {};
}

Outcome uninstallBundle (const juce::File& bundle, int lockWaitMilliseconds)
{
    if (bundle.getFullPathName().isEmpty() || ! (bundle.exists() || bundle.isSymbolicLink()))
        return {};

    const BundleLock lock (bundle, lockWaitMilliseconds);

    if (lock.isBusy())
        return { Failure::busy };

    const auto removal = getRemovalPath (bundle);

    // The bundle's name is gone for good before its files go, so a power cut
    // midway leaves a hidden half (cleared at the next start), never a broken bundle.
    if (! removePath (removal) || ! bundle.moveFileTo (removal) || ! syncFolder (bundle.getParentDirectory())
        || ! removePath (removal))
        return { Failure::cannotRemove };

    return {};
}

void recoverBundle (const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty())
        return;

    // Another instance's pass in progress: its staging path is not a leftover.
    const BundleLock lock (bundle, 0);

    if (lock.isBusy())
        return;

    removePath (getStagingPath (bundle));
    removePath (getRemovalPath (bundle));

    const auto aside = getAsidePath (bundle);

    if (aside.exists())
    {
        if (bundle.exists())
            removePath (aside);
        else if (aside.moveFileTo (bundle))
            syncFolder (bundle.getParentDirectory());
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
                    bool uninstall,
                    PassProgress* progress)
{
    PassResult result;
    result.uninstall = uninstall;

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        if (! selected[(size_t) i])
            continue;

        // Only between two bundles: the one under way is always finished whole.
        if (progress != nullptr)
        {
            if (progress->stopRequested)
                break;

            progress->bytesDone = 0;
            progress->bytesTotal = 0;
            progress->format = i;
        }

        const auto& bundle = bundles[(size_t) i];
        Outcome outcome;

        if (! uninstall)
            outcome = installBundle (archives[(size_t) i], bundle, defaultLockWaitMilliseconds, progress);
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
