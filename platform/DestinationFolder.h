#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A new file written through its own handle: created exclusively, so its
    bytes can only ever land in this file, whatever another program does to
    the names around it.
*/
class NewFile : public juce::OutputStream
{
public:
    ~NewFile() override;

    bool write (const void* data, size_t numBytes) override;
    void flush() override {}
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64) override { return false; }

    /** Gives the file its modification time; call it after the last write. */
    bool setModificationTime (juce::Time time);

    /** Closes the file; false when a write or the close itself failed. */
    bool close();

private:
    friend class DestinationFolder;
    explicit NewFile (juce::pointer_sized_int handleToOwn) : handle (handleToOwn) {}

    juce::pointer_sized_int handle;
    juce::int64 position = 0;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (NewFile)
};

/** The folder a bundle lives in, held open for one install, removal or
    recovery. Its entries (the bundle and its staging, aside and removal
    names) are looked at and renamed relative to that handle and never
    through a link at their names, and renames never turn into copies: a
    user who may write in the folder cannot send this program's writes
    anywhere else.

    A staging root (a folder, or one file for a single-file bundle) is
    created new at its name, refusing whatever is already there; everything
    below it is created new relative to its handle. While it is being filled
    only this account (and, on Windows, administrators) can enter it; it gets
    its ordinary access rights back in releaseStaging().
*/
class DestinationFolder
{
public:
    enum class Status
    {
        ok,
        exists, ///< something is already at the name
        tooLong, ///< a name is too long for the file system, or the path for the platform
        failed ///< missing, refused or failed otherwise (permissions, a full disk)
    };

    /** Opens the folder, which must exist. Links on the way to it are followed:
        the folder is the user's choice, its entries are not.
    */
    explicit DestinationFolder (const juce::File& folder);
    ~DestinationFolder();

    bool isOpen() const noexcept;

    /** Creates the folder and any missing folders above it, adding each one it made
        to created (outermost first), so that a failed pass can take them away again.
    */
    static Status createFolders (const juce::File& folder, juce::Array<juce::File>& created);

    /** True when a full path is longer than this platform lets a program use. */
    static bool isPathTooLong (const juce::String& fullPath);

    /** Anything at the name, a link or a dangling link included. */
    bool hasEntry (const juce::String& name) const;

    /** The entry at the name was made by this account (a link by its own owner). */
    bool isOwnEntry (const juce::String& name) const;

    /** Removes the entry at the name and everything below it, relative to the
        folder's handle and never through a link. The user asked for it to go,
        so read-only files and folders of this account's do not stop it halfway.
        With ownOnly an entry another account owns is left. True when the name
        is free afterwards.
    */
    bool removeEntry (const juce::String& name, bool ownOnly = false) const;

    /** Renames one entry of the folder to another name in it in one step, never
        by copying; an existing target is replaced as the system's rename does.
    */
    Status renameEntry (const juce::String& from, const juce::String& to) const;

    /** Forces the folder's entries (renames, new names) to the disk. */
    bool sync() const;

    /** Creates the staging root as a new, private folder at the name. */
    Status createStagingFolder (const juce::String& name);

    /** Creates the staging root as a new, private file at the name. */
    Status createStagingFile (const juce::String& name, std::unique_ptr<NewFile>& file);

    /** Below the staging folder: a new folder (and any missing folders above it
        that this object has not made yet) at a relative path of '/'-separated levels.
    */
    Status createFolder (const juce::String& relativePath);

    /** Below the staging folder: a new file at a relative path; its folder must
        have been made by createFolder (or be the root).
    */
    Status createFile (const juce::String& relativePath, std::unique_ptr<NewFile>& file);

    /** Takes a staged file whose bytes and time are written. It is not closed
        and opened again to be synced: its write-back starts now, and it is
        synced and closed with the group of files held with it, the number of
        handles held staying well below the process's limit; the folders
        changed meanwhile are synced after the group's files. False when a
        write, the sync or the close of the file or of its group failed.
    */
    bool finishFile (std::unique_ptr<NewFile> file);

    /** Forces what is still held to the disk: the finished files not synced
        yet, then every staged folder changed since it was last synced.
    */
    bool syncStaged();

    /** Gives the staging root the access rights a bundle in this folder has;
        call it once its files are written and synced, before it is renamed.
    */
    bool releaseStaging();

    /** True when the name holds the very staging root this object created: the
        rename that took it there was not raced by another program's.
    */
    bool holdsStagedRoot (const juce::String& name) const;

private:
    /** The platform's part of createFolders: one folder whose parent exists. */
    static Status makeOneFolder (const juce::File& folder);

    struct Handles;
    std::unique_ptr<Handles> handles;

    JUCE_DECLARE_NON_COPYABLE (DestinationFolder)
};
