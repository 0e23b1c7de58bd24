#include "installer/core/InstallEngine.h"

#include "installer/core/Detection.h"
#include "installer/core/ZipCatalog.h"
#include "platform/CanonicalPath.h"
#include "platform/CommonDataFolder.h"
#include "platform/DestinationFolder.h"
#include "platform/Durability.h"
#include "platform/FileLock.h"

#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"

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

juce::String describeFailure (Failure failure, const juce::String& formatName)
{
    const auto name = formatName.isNotEmpty() ? formatName : juce::String ("this bundle");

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
            return "another installer is working on " + name;
        case Failure::pathTooLong:
            return "the path is too long";
        case Failure::inTheWay:
            return "a file this installer did not make is in the way";
        case Failure::lockNotAFile:
            return "the lock for " + name + " cannot be used: it is not a regular file";
        case Failure::lockUnavailable:
            return "the lock for " + name + " cannot be used: it cannot be created or opened";
    }

    return {};
}

juce::File getLockFile (const juce::File& bundle)
{
    // One bundle, one name, however its folder is spelt. The bundle's own name
    // is taken as it is: a link there must not pick the lock.
    const auto path = getCanonicalPath (bundle.getParentDirectory()) + "/" + bundle.getFileName();
    const auto hash = juce::String::toHexString ((juce::int64) path.hashCode64()).paddedLeft ('0', 16);
    return getCommonDataFolder().getChildFile (productText (ProductInfo::makerFolderName)).getChildFile ("install-" + hash + ".lock");
}

namespace
{
    Failure failureOf (DestinationFolder::Status status, Failure otherwise)
    {
        switch (status)
        {
            case DestinationFolder::Status::ok:
                return Failure::none;
            case DestinationFolder::Status::tooLong:
                return Failure::pathTooLong;
            case DestinationFolder::Status::exists:
                return Failure::inTheWay;
            case DestinationFolder::Status::failed:
                break;
        }

        return otherwise;
    }

    Failure writeEntry (const ZipCatalog& catalog, const ZipCatalog::Entry& entry, DestinationFolder& folder, std::unique_ptr<NewFile> file, PassProgress* progress)
    {
        const auto extraction = catalog.extractEntry (entry, *file, progress != nullptr ? &progress->bytesDone : nullptr);

        if (extraction == ZipCatalog::Extraction::damaged)
            return Failure::damagedArchive;

        // The time is set after the last write, so no write moves it; the folder
        // then holds the file until its group is synced.
        if (extraction != ZipCatalog::Extraction::written || ! file->setModificationTime (entry.modificationTime)
            || ! folder.finishFile (std::move (file)))
            return Failure::writeFailed;

        return Failure::none;
    }

    Failure extractToStaging (const Archive& archive, DestinationFolder& folder, const juce::File& staging, PassProgress* progress)
    {
        // Read where the bytes lie, with no copy: an archive of any size costs
        // little memory, the more so as the pages extracted are given back.
        const ZipCatalog catalog (archive.data, archive.size, archive.mappedFromFile);

        if (! catalog.isValid() || catalog.getEntries().empty() || catalog.hasCollidingNames())
            return Failure::damagedArchive;

        juce::String root;
        bool rootIsFile = false;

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

            rootIsFile = rootIsFile || (levels.size() == 1 && ! entry.isDirectory);

            // Checked before anything is written: a host could not load the bundle anyway.
            if (DestinationFolder::isPathTooLong (staging.getFullPathName() + juce::File::getSeparatorString()
                                                  + juce::StringArray (levels.begin() + 1, levels.size() - 1).joinIntoString (juce::File::getSeparatorString())))
                return Failure::pathTooLong;
        }

        if (progress != nullptr)
        {
            juce::int64 total = 0;

            for (const auto& entry : catalog.getEntries())
                total += entry.uncompressedSize;

            progress->bytesDone = 0;
            progress->bytesTotal = total;
        }

        const auto stagingName = staging.getFileName();

        if (rootIsFile)
        {
            std::unique_ptr<NewFile> file;

            if (const auto failure = failureOf (folder.createStagingFile (stagingName, file), Failure::writeFailed); failure != Failure::none)
                return failure;

            return writeEntry (catalog, catalog.getEntries().front(), folder, std::move (file), progress);
        }

        if (const auto failure = failureOf (folder.createStagingFolder (stagingName), Failure::writeFailed); failure != Failure::none)
            return failure;

        // The folders already listed: a lookup per entry that does not grow with the tree.
        std::unordered_set<juce::String> listed;

        for (const auto& entry : catalog.getEntries())
        {
            auto levels = ZipCatalog::splitEntryPath (entry.name);
            levels.remove (0);

            if (levels.isEmpty())
                continue; // the root itself, made above

            // Folders are created on the way, and each is synced after the files made in it.
            auto folderLevels = levels;

            if (! entry.isDirectory)
                folderLevels.remove (folderLevels.size() - 1);

            // Only a folder not listed yet is made: the files of one folder cost no
            // system call for it, and no lookup that grows with the tree.
            bool madeNew = false;

            for (int depth = 1; depth <= folderLevels.size(); ++depth)
                if (listed.insert (juce::StringArray (folderLevels.begin(), depth).joinIntoString ("/")).second)
                    madeNew = true;

            if (madeNew)
                if (const auto failure = failureOf (folder.createFolder (folderLevels.joinIntoString ("/")), Failure::writeFailed); failure != Failure::none)
                    return failure;

            if (entry.isDirectory)
                continue;

            std::unique_ptr<NewFile> file;
            const auto relative = levels.joinIntoString ("/");

            if (const auto failure = failureOf (folder.createFile (relative, file), Failure::writeFailed); failure != Failure::none)
                return failure;

            if (const auto failure = writeEntry (catalog, entry, folder, std::move (file), progress); failure != Failure::none)
                return failure;
        }

        return Failure::none;
    }

    /** The bundle's lock, taken for one operation: the failure when it cannot be held. */
    struct BundleLock
    {
        BundleLock (const juce::File& bundle, int waitMilliseconds)
            : lock (getLockFile (bundle), waitMilliseconds) {}

        Failure getFailure() const noexcept
        {
            switch (lock.getState())
            {
                case FileLock::State::held:
                    return Failure::none;
                case FileLock::State::busy:
                    return Failure::busy;
                case FileLock::State::notAFile:
                    return Failure::lockNotAFile;
                case FileLock::State::unavailable:
                    break;
            }

            return Failure::lockUnavailable;
        }

        FileLock lock;
    };

    /** Clears what is at one of the bundle's hidden names; true when nothing is left there. */
    bool clearLeftover (const DestinationFolder& folder, const juce::File& path)
    {
        return folder.removeEntry (path.getFileName());
    }

    /** The same for the staging name, which only this installer's own passes ever
        make: what another account put there is left alone, and reported. (The aside
        and removal names hold an old bundle, which anybody may have installed.)
    */
    bool clearOwnLeftover (const DestinationFolder& folder, const juce::File& path)
    {
        return folder.removeEntry (path.getFileName(), true);
    }

    // A failed pass takes away the folders it made on the way to the destination.
    void removeCreatedFolders (const juce::Array<juce::File>& created)
    {
        for (int i = created.size(); --i >= 0;)
            if (! created.getReference (i).deleteFile())
                break;
    }
} // namespace

Outcome installBundle (const Archive& archive, const juce::File& bundle, int lockWaitMilliseconds, PassProgress* progress)
{
    if (bundle.getFullPathName().isEmpty())
        return { Failure::noDestination };

    if (DestinationFolder::isPathTooLong (getStagingPath (bundle).getFullPathName()))
        return { Failure::pathTooLong };

    const BundleLock lock (bundle, lockWaitMilliseconds);

    if (const auto failure = lock.getFailure(); failure != Failure::none)
        return { failure };

    const auto staging = getStagingPath (bundle);
    const auto aside = getAsidePath (bundle);
    juce::Array<juce::File> createdFolders;

    if (const auto status = DestinationFolder::createFolders (bundle.getParentDirectory(), createdFolders); status != DestinationFolder::Status::ok)
    {
        removeCreatedFolders (createdFolders);
        return { status == DestinationFolder::Status::tooLong ? Failure::pathTooLong : Failure::cannotCreateFolder };
    }

    DestinationFolder folder (bundle.getParentDirectory());

    const auto fail = [&] (Failure failure, bool removeStaging)
    {
        if (removeStaging)
            clearOwnLeftover (folder, staging);

        removeCreatedFolders (createdFolders);
        return Outcome { failure };
    };

    if (! folder.isOpen())
        return fail (Failure::cannotCreateFolder, false);

    // A staging path is never reused: a leftover of this account's goes first;
    // one of another's stays, and so does this pass.
    if (! clearOwnLeftover (folder, staging))
        return fail (Failure::inTheWay, false);

    // The whole tree is written, checked and made durable first, its files in
    // groups and each folder after its files. Only then does it go live.
    auto failure = extractToStaging (archive, folder, staging, progress);

    if (failure == Failure::none && ! folder.syncStaged())
        failure = Failure::writeFailed;

    if (failure == Failure::none && ! folder.releaseStaging())
        failure = Failure::writeFailed;

    if (failure != Failure::none)
        return fail (failure, failure != Failure::inTheWay);

    // Renames only: a rename that fails fails the format; it never becomes a copy,
    // which a kill could leave half-made under the bundle's name.
    const bool hadBundle = folder.hasEntry (bundle.getFileName());

    if (hadBundle)
    {
        if (! clearLeftover (folder, aside))
            return fail (Failure::cannotReplace, true);

        if (folder.renameEntry (bundle.getFileName(), aside.getFileName()) != DestinationFolder::Status::ok)
            return fail (Failure::cannotReplace, true);
    }

    if (folder.renameEntry (staging.getFileName(), bundle.getFileName()) != DestinationFolder::Status::ok)
    {
        if (hadBundle)
            folder.renameEntry (aside.getFileName(), bundle.getFileName());

        return fail (Failure::cannotReplace, true);
    }

    // Another program that renamed a thing of its own to the staging name got
    // that into the bundle's place: not this install.
    if (! folder.holdsStagedRoot (bundle.getFileName()))
        return { Failure::cannotReplace };

    // The renames reach the disk before the old copy goes: after a power cut
    // the folder holds the new bundle, or the old one (put back at the next start).
    if (! folder.sync())
        return { Failure::writeFailed };

    if (hadBundle && ! clearLeftover (folder, aside))
        return { Failure::oldCopyRemains };

    return {};
}

static bool hasPath (const juce::File& path) { return path.exists() || path.isSymbolicLink(); }

Outcome uninstallBundle (const juce::File& bundle, int lockWaitMilliseconds)
{
    // Nothing to remove takes no lock; what there is, is looked at again under it.
    if (bundle.getFullPathName().isEmpty() || ! hasPath (bundle))
        return {};

    const BundleLock lock (bundle, lockWaitMilliseconds);

    if (const auto failure = lock.getFailure(); failure != Failure::none)
        return { failure };

    const DestinationFolder folder (bundle.getParentDirectory());

    // Another process may have removed it while this one waited for the lock.
    if (! folder.isOpen() || ! folder.hasEntry (bundle.getFileName()))
        return {};

    const auto removal = getRemovalPath (bundle);

    if (! clearLeftover (folder, removal))
        return { Failure::cannotRemove };

    // The bundle's name is gone for good before its files go, so a power cut
    // midway leaves a hidden half (cleared at the next start), never a broken bundle.
    if (folder.renameEntry (bundle.getFileName(), removal.getFileName()) != DestinationFolder::Status::ok || ! folder.sync()
        || ! folder.removeEntry (removal.getFileName()))
        return { Failure::cannotRemove };

    return {};
}

void recoverBundle (const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty())
        return;

    const auto staging = getStagingPath (bundle);
    const auto removal = getRemovalPath (bundle);
    const auto aside = getAsidePath (bundle);

    // Most starts find nothing to put right, and then take no lock and make no lock file.
    if (! hasPath (staging) && ! hasPath (removal) && ! hasPath (aside))
        return;

    // Another instance's pass in progress: its staging path is not a leftover.
    const BundleLock lock (bundle, 0);

    if (lock.getFailure() != Failure::none)
        return;

    const DestinationFolder folder (bundle.getParentDirectory());

    if (! folder.isOpen())
        return;

    clearOwnLeftover (folder, staging);
    clearLeftover (folder, removal);

    if (folder.hasEntry (aside.getFileName()))
    {
        if (folder.hasEntry (bundle.getFileName()))
            clearLeftover (folder, aside);
        else if (folder.renameEntry (aside.getFileName(), bundle.getFileName()) == DestinationFolder::Status::ok)
            folder.sync();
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
        return absentFormats.isEmpty() ? "Nothing was selected" : "Nothing was removed";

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
        // A bundle that is not there is not reported as removed.
        const auto absent = uninstall && (bundle.getFullPathName().isEmpty() || ! pathExists (bundle));

        if (! uninstall)
            outcome = installBundle (archives[(size_t) i], bundle, defaultLockWaitMilliseconds, progress);
        else if (bundle.getFullPathName().isNotEmpty())
            outcome = uninstallBundle (bundle);

        if (outcome.succeeded() && absent)
            result.absentFormats.add (i);
        else if (outcome.succeeded())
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
