/*
 * Fills a new staging root inside the destination folder, forces it to the disk and renames
 * entries of that folder, through Win32 calls. The order is createStagingFolder or
 * createStagingFile, then createFolder, createFile and finishFile as the tree needs them, then
 * syncStaged, releaseStaging and renameEntry; holdsStagedRoot can afterwards tell whether the root
 * arrived at its new name. Handles carries the state these calls share: the root's handle and
 * identity, the folders made so far, and the written files that wait to be flushed as a group.
 */
#include "platform/DestinationFolder.h"

#include "platform/Durability.h"
#include "platform/TreeRemoval.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <unordered_set>
#include <vector>

namespace
{
DestinationFolder::Status statusOf (DWORD error)
{
    // CreateDirectoryW reports the first code for a taken name, CreateFileW with CREATE_NEW the
    // second.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return DestinationFolder::Status::exists;

    if (error == ERROR_FILENAME_EXCED_RANGE)
        return DestinationFolder::Status::tooLong;

    return DestinationFolder::Status::failed;
}

/** The token's information of one class, or an empty block. */
juce::HeapBlock<char> getTokenInformation (TOKEN_INFORMATION_CLASS kind)
{
    HANDLE token = nullptr;
    juce::HeapBlock<char> block;

    if (OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token) == 0)
        return block;

    DWORD size = 0;
    // Asked without a buffer, the call fails but reports the size needed; the second call then
    // fills a block of that size. Callers test the block for null, and the SIDs they read point
    // into it, so it must outlive their use.
    GetTokenInformation (token, kind, nullptr, 0, &size);

    if (size > 0)
    {
        block.calloc (size);

        if (GetTokenInformation (token, kind, block.get(), size, &size) == 0)
            block.free();
    }

    CloseHandle (token);
    return block;
}

/** Only this account, administrators and the system: what a staging root admits while it is filled. */
struct PrivateAccess
{
    PrivateAccess()
    {
        const auto user = getTokenInformation (TokenUser);
        LPWSTR userSid = nullptr;

        // Leaving here keeps descriptor null, so get() gives null and no staging root is created
        // at all, rather than one with ordinary access rights.
        if (user == nullptr || ConvertSidToStringSidW (reinterpret_cast<TOKEN_USER*> (user.get())->User.Sid, &userSid) == 0)
            return;

        // "P" protects the list from what the destination folder would hand down. "OICI" passes
        // each entry on to files and folders made below, which is why createFolder and createFile
        // need no descriptor of their own.
        const auto sddl = "D:P(A;OICI;FA;;;" + juce::String (userSid) + ")(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
        LocalFree (userSid);

        if (ConvertStringSecurityDescriptorToSecurityDescriptorW (sddl.toWideCharPointer(), SDDL_REVISION_1, &descriptor, nullptr) != 0)
        {
            attributes.nLength = sizeof (attributes);
            attributes.lpSecurityDescriptor = descriptor;
            attributes.bInheritHandle = FALSE;
        }
    }

    ~PrivateAccess()
    {
        if (descriptor != nullptr)
            LocalFree (descriptor);
    }

    // The pointer leads into this object, which must therefore live until the create call that
    // uses it has returned.
    SECURITY_ATTRIBUTES* get() { return descriptor != nullptr ? &attributes : nullptr; }

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes {};
};

// Backup semantics to open a folder; the reparse point flag so that a link or
// junction is opened itself and never followed.
HANDLE openEntry (const juce::String& path, DWORD access, DWORD share)
{
    return CreateFileW (path.toWideCharPointer(),
                        access,
                        share,
                        nullptr,
                        OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                        nullptr);
}

// A new file for writing, refusing whatever is at the path, a link included;
// what others may do with it meanwhile, and its access rights, are the caller's.
HANDLE createNewFile (const juce::String& path, DWORD share, SECURITY_ATTRIBUTES* security)
{
    return CreateFileW (path.toWideCharPointer(), GENERIC_WRITE, share, security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// An invalid handle gives false, so the result of openEntry can be passed in unchecked.
bool identityOf (HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle (handle, &info) != 0;
}
} // namespace

//==============================================================================
NewFile::~NewFile() { close(); }

bool NewFile::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0 && ! failed)
    {
        DWORD written = 0;
        // WriteFile takes a 32-bit count. The minimum is taken before the cast, so a larger size
        // cannot wrap: 3 GiB goes out as three writes of 1 GiB.
        const auto chunk = (DWORD) juce::jmin (numBytes, (size_t) (1 << 30));

        // A call that succeeds but writes nothing counts as a failure too; otherwise the loop
        // would never end.
        if (WriteFile ((HANDLE) handle, bytes, chunk, &written, nullptr) == 0 || written == 0)
        {
            failed = true;
            break;
        }

        bytes += written;
        numBytes -= written;
        position += written;
    }

    return ! failed;
}

// A failure here stays in failed like one from write, so finishFile refuses the file afterwards.
bool NewFile::setModificationTime (juce::Time time)
{
    // FILETIME counts 100 ns steps since 1601.
    const auto ticks = (juce::uint64) (time.toMilliseconds() + 11644473600000LL) * 10000ULL;
    // FILETIME holds the low half first, then the high half.
    FILETIME modified { (DWORD) ticks, (DWORD) (ticks >> 32) };
    // The two null pointers leave the creation and access times as they are.
    failed = failed || SetFileTime ((HANDLE) handle, nullptr, nullptr, &modified) == 0;
    return ! failed;
}

bool NewFile::close()
{
    if (handle != -1)
    {
        // CloseHandle stands before the "||" so that the handle is closed even when an earlier
        // write failed. The -1 then makes a second close, such as the destructor's, do nothing.
        failed = CloseHandle ((HANDLE) handle) == 0 || failed;
        handle = -1;
    }

    return ! failed;
}

//==============================================================================
struct DestinationFolder::Handles
{
    juce::File folder;
    bool open = false;
    juce::File staging;
    HANDLE stagingHandle = INVALID_HANDLE_VALUE; // held without delete sharing: nobody renames the root meanwhile
    bool stagingIsFolder = false;
    // Recorded by adoptStaging and kept after releaseStaging has closed the handle, because
    // holdsStagedRoot compares with it later.
    BY_HANDLE_FILE_INFORMATION stagingIdentity {};
    std::unordered_set<juce::String> madeFolders; // a lookup that does not grow with the tree
    juce::StringArray stagedFolders; // in the order made, "" the root: synced after the files
    std::vector<HANDLE> unsyncedFiles; // written, held until their group is flushed
    // Never reset: a group that failed during some finishFile still makes the final syncStaged
    // fail.
    bool syncFailed = false;
    static constexpr size_t maxHeld = 512;

    ~Handles()
    {
        // Files still held here were not flushed; closing them only gives the handles back.
        for (const auto file : unsyncedFiles)
            CloseHandle (file);

        if (stagingHandle != INVALID_HANDLE_VALUE)
            CloseHandle (stagingHandle);
    }

    // Each file is flushed through the handle it was written with, never opened again.
    bool flushFiles()
    {
        bool ok = true;

        for (const auto file : unsyncedFiles)
        {
            // "ok" comes last in both lines, so every file is flushed and closed even after one
            // has failed.
            ok = FlushFileBuffers (file) != 0 && ok;
            ok = CloseHandle (file) != 0 && ok;
        }

        unsyncedFiles.clear();
        syncFailed = syncFailed || ! ok;
        return ok;
    }

    juce::String pathOf (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }

    // Turns a '/'-separated relative path into a full one: "a/b.txt" gives the root's path
    // followed by "\a\b.txt", and "" gives the root itself.
    juce::String stagedPathOf (const juce::String& relative) const
    {
        return relative.isEmpty() ? staging.getFullPathName() : staging.getFullPathName() + "\\" + relative.replaceCharacter ('/', '\\');
    }

    bool adoptStaging (const juce::File& root, bool isFolder)
    {
        staging = root;
        stagingIsFolder = isFolder;
        stagingHandle = openEntry (root.getFullPathName(), READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
        // The entry was opened without following links, so a link put at the name since the root
        // was created shows its reparse attribute here and is refused.
        return identityOf (stagingHandle, stagingIdentity) && (stagingIdentity.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    }
};

DestinationFolder::DestinationFolder (const juce::File& folder)
    : handles (std::make_unique<Handles>())
{
    handles->folder = folder;
    handles->open = folder.getFullPathName().isNotEmpty() && folder.isDirectory();
}

DestinationFolder::~DestinationFolder() = default;

bool DestinationFolder::isOpen() const noexcept { return handles->open; }

DestinationFolder::Status DestinationFolder::makeOneFolder (const juce::File& folder)
{
    return CreateDirectoryW (folder.getFullPathName().toWideCharPointer(), nullptr) != 0 ? Status::ok : statusOf (GetLastError());
}

bool DestinationFolder::isPathTooLong (const juce::String& fullPath)
{
    // The limit of the paths a program and a host without long-path support can open.
    return fullPath.length() >= MAX_PATH;
}

bool DestinationFolder::hasEntry (const juce::String& name) const
{
    return GetFileAttributesW (handles->pathOf (name).toWideCharPointer()) != INVALID_FILE_ATTRIBUTES;
}

bool DestinationFolder::isOwnEntry (const juce::String& name) const
{
    // A link is opened itself, so the owner read below is the link's and not its target's.
    // READ_CONTROL is the right that reading the owner needs.
    const auto entry = openEntry (handles->pathOf (name), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);

    if (entry == INVALID_HANDLE_VALUE)
        return false;

    // owner will point into descriptor, so descriptor is freed only after the last comparison; the
    // entry's handle can be closed before that.
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const bool read = GetSecurityInfo (entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &descriptor)
                      == ERROR_SUCCESS;
    CloseHandle (entry);

    // What this process makes is owned by its account or by its token's default
    // owner (an elevated token's is the administrators group); what the system
    // and administrators made is theirs to trust as well. A standard user's is not.
    bool same = false;

    if (read && owner != nullptr)
    {
        // Either block may be null when the token cannot be read; that comparison is then skipped
        // and the others still decide.
        const auto user = getTokenInformation (TokenUser);
        const auto own = getTokenInformation (TokenOwner);
        BYTE administrators[SECURITY_MAX_SID_SIZE], system[SECURITY_MAX_SID_SIZE];
        // Each size goes in as the room available and comes back as the length of the SID written.
        DWORD administratorsSize = sizeof (administrators), systemSize = sizeof (system);

        same = (user != nullptr && EqualSid (owner, reinterpret_cast<TOKEN_USER*> (user.get())->User.Sid) != 0)
               || (own != nullptr && EqualSid (owner, reinterpret_cast<TOKEN_OWNER*> (own.get())->Owner) != 0)
               || (CreateWellKnownSid (WinBuiltinAdministratorsSid, nullptr, administrators, &administratorsSize) != 0 && EqualSid (owner, administrators) != 0)
               || (CreateWellKnownSid (WinLocalSystemSid, nullptr, system, &systemSize) != 0 && EqualSid (owner, system) != 0);
    }

    if (descriptor != nullptr)
        LocalFree (descriptor);

    return same;
}

bool DestinationFolder::removeEntry (const juce::String& name, bool ownOnly) const
{
    if (! hasEntry (name))
        return true;

    // An entry whose owner cannot be read counts as another account's and is left in place.
    if (ownOnly && ! isOwnEntry (name))
        return false;

    // The name is looked up again, so that true means it is free and not merely that removeTree
    // reported success.
    return removeTree (-1, handles->folder, name, false) && ! hasEntry (name);
}

// The replace flag works for files only: an existing folder at the target makes the call fail, so
// that name must be freed before a folder is moved to it. The write-through flag holds the return
// back until the move has reached the disk.
DestinationFolder::Status DestinationFolder::renameEntry (const juce::String& from, const juce::String& to) const
{
    // No MOVEFILE_COPY_ALLOWED: a move that cannot be a rename fails.
    if (MoveFileExW (handles->pathOf (from).toWideCharPointer(), handles->pathOf (to).toWideCharPointer(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        != 0)
        return Status::ok;

    return statusOf (GetLastError());
}

bool DestinationFolder::sync() const { return syncFolder (handles->folder); }

DestinationFolder::Status DestinationFolder::createStagingFolder (const juce::String& name)
{
    PrivateAccess access;

    // One root at a time: a second is refused while the first one's handle is held.
    if (handles->stagingHandle != INVALID_HANDLE_VALUE || access.get() == nullptr)
        return Status::failed;

    const auto root = handles->folder.getChildFile (name);

    // The private rights are given in the creating call itself, so there is no moment at which the
    // folder exists with wider ones.
    if (CreateDirectoryW (root.getFullPathName().toWideCharPointer(), access.get()) == 0)
        return statusOf (GetLastError());

    if (! handles->adoptStaging (root, true))
        return Status::exists;

    // The empty path stands for the root, so that syncStaged syncs its entries as well.
    // createStagingFile adds nothing here, since a single file has no folders below it.
    handles->stagedFolders.add ({});
    return Status::ok;
}

DestinationFolder::Status DestinationFolder::createStagingFile (const juce::String& name, std::unique_ptr<NewFile>& file)
{
    PrivateAccess access;

    if (handles->stagingHandle != INVALID_HANDLE_VALUE || access.get() == nullptr)
        return Status::failed;

    const auto root = handles->folder.getChildFile (name);
    // Without delete sharing, no other program can rename or delete the file while this handle is
    // open.
    const auto handle = createNewFile (root.getFullPathName(), FILE_SHARE_READ | FILE_SHARE_WRITE, access.get());

    if (handle == INVALID_HANDLE_VALUE)
        return statusOf (GetLastError());

    // The caller receives the file even when adoptStaging then fails; dropping it closes the
    // handle.
    file.reset (new NewFile ((juce::pointer_sized_int) handle));
    return handles->adoptStaging (root, false) ? Status::ok : Status::failed;
}

// Walks the path level by level and makes only what madeFolders lacks. "a/b" first makes "a", then
// "a/b"; a later "a/c" finds "a" there and makes just "a/c". Parents thus always precede their
// children in stagedFolders.
DestinationFolder::Status DestinationFolder::createFolder (const juce::String& relativePath)
{
    if (handles->stagingHandle == INVALID_HANDLE_VALUE || ! handles->stagingIsFolder)
        return Status::failed;

    juce::StringArray levels;
    levels.addTokens (relativePath, "/", {});
    juce::String path;

    for (const auto& level : levels)
    {
        path += (path.isEmpty() ? "" : "/") + level;

        if (handles->madeFolders.count (path) != 0)
            continue;

        // Inside the private root only this process makes names; it inherits the root's access.
        if (CreateDirectoryW (handles->stagedPathOf (path).toWideCharPointer(), nullptr) == 0)
            return statusOf (GetLastError());

        handles->madeFolders.insert (path);
        handles->stagedFolders.add (path);
    }

    return Status::ok;
}

// Does not make missing parents: without its folder the open fails and the result is
// Status::failed.
DestinationFolder::Status DestinationFolder::createFile (const juce::String& relativePath, std::unique_ptr<NewFile>& file)
{
    if (handles->stagingHandle == INVALID_HANDLE_VALUE || ! handles->stagingIsFolder)
        return Status::failed;

    // Inside the private root: it inherits the root's access rights.
    const auto handle = createNewFile (handles->stagedPathOf (relativePath), 0, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return statusOf (GetLastError());

    file.reset (new NewFile ((juce::pointer_sized_int) handle));
    return Status::ok;
}

// Owns the file from the call on: a refused one is closed when the parameter is destroyed, an
// accepted one passes its handle to the group.
bool DestinationFolder::finishFile (std::unique_ptr<NewFile> file)
{
    if (file == nullptr || file->failed || file->handle == -1 || handles->stagingHandle == INVALID_HANDLE_VALUE)
        return false;

    // The handle is stored before the file gives it up, so it has an owner at every step; the -1
    // then keeps the NewFile destructor from closing it.
    handles->unsyncedFiles.push_back ((HANDLE) file->handle);
    file->handle = -1; // the group holds it from here

    // The first 511 files only join the group; the 512th flushes and closes them all. False may
    // therefore be about an earlier file than the one just handed in.
    return handles->unsyncedFiles.size() < Handles::maxHeld || handles->flushFiles();
}

// Must come before releaseStaging, which drops the handle tested here and would make this return
// false.
bool DestinationFolder::syncStaged()
{
    if (handles->stagingHandle == INVALID_HANDLE_VALUE)
        return false;

    bool ok = handles->flushFiles();

    // Each folder is synced even after a failure, since "ok" is tested last. For a single-file
    // root the list is empty and the flush above is the whole work.
    for (const auto& relative : handles->stagedFolders)
        ok = syncFolder (juce::File (handles->stagedPathOf (relative))) && ok;

    return ok && ! handles->syncFailed;
}

// The root takes what the destination folder hands down, as any new entry there
// would, and passes it on to the tree below.
bool DestinationFolder::releaseStaging()
{
    if (handles->stagingHandle == INVALID_HANDLE_VALUE)
        return false;

    CloseHandle (handles->stagingHandle);
    handles->stagingHandle = INVALID_HANDLE_VALUE;

    // A list with no entries, not a null one: a null list would admit everybody, while an empty
    // one grants nothing itself and leaves the rights to the inherited entries.
    ACL empty {};

    if (InitializeAcl (&empty, sizeof (empty), ACL_REVISION) == 0)
        return false;

    auto path = handles->staging.getFullPathName();
    // The UNPROTECTED flag undoes the "P" that PrivateAccess set; without it nothing would be
    // inherited and the empty list would shut everyone out.
    return SetNamedSecurityInfoW (const_cast<LPWSTR> (path.toWideCharPointer()),
                                  SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr,
                                  nullptr,
                                  &empty,
                                  nullptr)
           == ERROR_SUCCESS;
}

// The volume serial number and both halves of the file index identify an entry whatever its name,
// so they still match after a rename. A missing name gives an invalid handle and so false.
bool DestinationFolder::holdsStagedRoot (const juce::String& name) const
{
    const auto entry = openEntry (handles->pathOf (name), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    BY_HANDLE_FILE_INFORMATION info {};
    const bool same = identityOf (entry, info) && info.dwVolumeSerialNumber == handles->stagingIdentity.dwVolumeSerialNumber
                      && info.nFileIndexHigh == handles->stagingIdentity.nFileIndexHigh
                      && info.nFileIndexLow == handles->stagingIdentity.nFileIndexLow;

    if (entry != INVALID_HANDLE_VALUE)
        CloseHandle (entry);

    return same;
}
