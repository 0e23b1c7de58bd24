#pragma once

#include "installer/core/PluginFormat.h"

#include <array>
#include <atomic>
#include <juce_core/juce_core.h>

/** Installs and removes bundles so that a bundle is always either whole or
    gone, also after a power cut: an archive is extracted into a staging path
    beside the bundle, checked and synced to disk, and only then swapped in,
    the swap synced before the old copy goes; a removal first moves the
    bundle aside, durably. One process at a time works on a bundle: each
    operation holds the bundle's lock (getLockFile) throughout.

    The destination folder may be one that other users can write in, so
    nothing there is trusted: the staging path is created new, never
    reused, and written through its own handle (see DestinationFolder); a
    name is renamed, never copied; what another account left at the staging
    name is refused, not deleted.

    The staging and aside names begin with a dot and end in no plug-in
    extension, so no host scanning the folder ever loads them.
*/
namespace InstallEngine
{
/** A zip archive in memory, rooted at the bundle's name. */
struct Archive
{
    const void* data = nullptr;
    size_t size = 0;
    bool mappedFromFile = false; ///< a read-only view of a file (the executable's data): pages read may be given back
};

/** How far a pass has come, and a request that it stop: written by the pass
    and read by another thread (the screen's), or the other way round.
*/
struct PassProgress
{
    std::atomic<int> format { -1 }; ///< the format being installed or removed; -1 before the first
    std::atomic<juce::int64> bytesDone { 0 }; ///< of its archive's files, as written
    std::atomic<juce::int64> bytesTotal { 0 }; ///< its archive's files' size; 0 for a removal
    std::atomic<bool> stopRequested { false }; ///< the format under way is finished, the next not begun
};

/** Why a format could not be installed or removed. */
enum class Failure
{
    none,
    noDestination, ///< the format has no destination folder
    cannotCreateFolder, ///< the destination folder is missing and cannot be created
    writeFailed, ///< a file could not be created or written: the disk is full, or a write was refused
    damagedArchive, ///< the archive is not a whole zip archive rooted at one bundle, or a file's bytes do not match it
    cannotReplace, ///< the old bundle could not be moved aside, or the new one into its place
    cannotRemove, ///< the bundle could not be moved aside or deleted
    oldCopyRemains, ///< the new bundle is in place, but the old one's copy beside it cannot be deleted
    busy, ///< another installer held the bundle's lock for the whole wait
    pathTooLong, ///< a name is too long for the file system, or a path for the platform
    inTheWay, ///< something this installer did not make is at the staging name
    lockNotAFile, ///< a folder, link, pipe or device is at the lock file's name
    lockUnavailable, ///< the lock file cannot be created or opened
};

/** The reason in the user's terms, e.g. "the folder cannot be created"; empty
    for none. The format's name, where given, completes the reasons that name
    it: "another installer is working on VST3".
*/
juce::String describeFailure (Failure failure, const juce::String& formatName = {});

/** What installing or removing one bundle came to. Tests as true when it succeeded. */
struct Outcome
{
    Failure failure = Failure::none;

    bool succeeded() const noexcept { return failure == Failure::none; }
    explicit operator bool() const noexcept { return succeeded(); }
};

/** Where an archive is extracted before it replaces the bundle: ".<bundle>.partial". */
juce::File getStagingPath (const juce::File& bundle);

/** Where the old bundle waits while the new one is moved in: ".<bundle>.previous". */
juce::File getAsidePath (const juce::File& bundle);

/** Where a bundle being removed is moved before it is deleted: ".<bundle>.removing". */
juce::File getRemovalPath (const juce::File& bundle);

/** The lock file that one process holds while it works on the bundle: named
    by a hash of the bundle's canonical path (its folder as the system
    resolves it, and its name), so that every spelling of one bundle meets at
    one lock. It lies in the maker's folder of the common data folder, where
    the maker's installers of every user meet.
*/
juce::File getLockFile (const juce::File& bundle);

/** How long an operation waits for another process to let go of a bundle. */
constexpr int defaultLockWaitMilliseconds = 5000;

/** Extracts the whole archive into the staging path, mapping the archive's
        root entry onto it, checks every file's size and CRC-32 against the
        archive's directory, then swaps it in for the bundle. On any failure the
        staging path is removed and the old bundle is left exactly as it was.
        The destination folder is created when missing, and taken away again
        (with every folder made on the way) when the install fails. Every file gets its
        entry's modification time; an archive with two entries for one path is
        refused before anything is written. Success means the new bundle's
        files and its name are on disk and the old bundle is gone.
    */
Outcome installBundle (const Archive& archive, const juce::File& bundle, int lockWaitMilliseconds = defaultLockWaitMilliseconds, PassProgress* progress = nullptr);

/** Removes the bundle, read-only files included; succeeds when it is gone
        (also when there was none, which takes no lock and makes no lock file).
    */
Outcome uninstallBundle (const juce::File& bundle, int lockWaitMilliseconds = defaultLockWaitMilliseconds);

/** Clears what a killed pass left beside the bundle: a staging path is
        removed, an aside copy is put back when the bundle is missing and
        deleted when the bundle is there, and a half-removed bundle is deleted.
        A bundle that another process is working on is left alone, and so is
        what another account left at the staging name. Takes the bundle's lock
        only when there is something to put right.
    */
void recoverBundle (const juce::File& bundle);

/** The outcome of one pass over the formats. */
struct PassResult
{
    bool uninstall = false;
    juce::Array<int> failedFormats; ///< in format order
    std::array<Failure, PluginFormat::count> failures {}; ///< why each failed format failed; none for the others
    juce::Array<int> doneFormats;                         ///< installed or removed, in format order
    juce::Array<int> absentFormats; ///< selected for removal but not there: nothing removed, nothing failed

    bool succeeded() const noexcept { return failedFormats.isEmpty(); }

    /** "Could not install VST3, AAX" or "Could not uninstall ..."; empty on success.
        Each format's reason: InstallEngine::describeFailure (failures[i], its name).
    */
    juce::String describeFailure() const;

    /** "Installed VST3, CLAP", "Removed AAX" (only what was there), "Nothing was
        removed" when none of the selected bundles was there, or "Nothing was
        selected"; empty on failure.
    */
    juce::String describeSuccess() const;
};

/** Processes every selected format in the order VST3, CLAP, AAX, deselecting
        each. A selected format without a destination (an empty bundle path)
        fails an install; an uninstall counts it, like a bundle that is not
        there, as absent: nothing to remove.
        With a progress record, the pass reports into it as it goes and ends
        early, between two formats, when a stop is requested; the formats not
        begun stay selected and appear in neither list of the result.
    */
PassResult runPass (std::array<bool, PluginFormat::count>& selected,
                    const std::array<juce::File, PluginFormat::count>& bundles,
                    const std::array<Archive, PluginFormat::count>& archives,
                    bool uninstall,
                    PassProgress* progress = nullptr);
} // namespace InstallEngine
