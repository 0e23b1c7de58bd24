/*
 * Judges and replaces the access lists of a folder and a file in it, and creates that folder with
 * its list already set. repair runs repairOne on the folder, then on the file; repairOne gets a
 * verdict from getRights, calls replaceRights only when that is open, and asks getRights again
 * before reporting success. createFolder leaves an existing folder as it is, so repair is the call
 * that changes one. A failure's cause travels up as text, which repair puts into a sentence.
 */
#include "platform/FolderSecurity.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace FolderSecurity
{
namespace
{
    // SYSTEM and Administrators full control, Users read and execute (0x1200a9:
    // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE); protected, so nothing of
    // ProgramData's own list (where Users may create files) is inherited. What is
    // created inside the folder inherits the same three entries.
    constexpr const wchar_t* folderAccess = L"D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
    // The same three entries without the OICI inheritance flags, as a file has no children to pass
    // them to.
    constexpr const wchar_t* fileAccess = L"D:PAI(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";

    // Any of these lets its holder change the file, what the folder holds, or who may.
    constexpr ACCESS_MASK writeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES
                                        | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE
                                        | GENERIC_ALL | MAXIMUM_ALLOWED;

    // Frees on every return path what the security calls allocate with LocalAlloc. Pointers to an
    // owner or a list inside that block are valid only as long as this object.
    struct LocalMemory
    {
        ~LocalMemory()
        {
            if (pointer != nullptr)
                LocalFree (pointer);
        }

        HLOCAL pointer = nullptr;
    };

    juce::String describeError (DWORD code)
    {
        return "Windows error " + juce::String ((int) code);
    }

    std::wstring widePath (const juce::File& file)
    {
        return file.getFullPathName().toWideCharPointer();
    }

    // False also when the token cannot be read, so the account then counts as another user and the
    // rights as open.
    bool isCurrentUser (PSID sid)
    {
        HANDLE token = nullptr;

        if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
            return false;

        // Holds the TOKEN_USER and, behind it, the SID it points to, so the comparison has to
        // happen while the buffer exists.
        alignas (TOKEN_USER) unsigned char buffer[256];
        DWORD size = 0;
        const auto found = GetTokenInformation (token, TokenUser, buffer, sizeof (buffer), &size)
                           && EqualSid (reinterpret_cast<TOKEN_USER*> (buffer)->User.Sid, sid);
        CloseHandle (token);
        return found;
    }

    // SYSTEM, the administrators, and the elevated account running this installer.
    bool isTrusted (PSID sid)
    {
        return sid != nullptr && IsValidSid (sid)
               && (IsWellKnownSid (sid, WinLocalSystemSid) || IsWellKnownSid (sid, WinBuiltinAdministratorsSid)
                   || isCurrentUser (sid));
    }

    // The verdict on one path. For repairOne, missing and adminOnly need no work, open leads to a
    // replacement, and unknown is a failure.
    enum class Rights
    {
        missing,
        adminOnly,
        open,
        unknown
    };

    // Looks at the owner first, then at each entry, and stops at the first one that makes the path
    // open. Only unknown sets reason. An empty list grants nothing and so gives adminOnly.
    Rights getRights (const juce::File& path, juce::String& reason)
    {
        auto name = widePath (path);
        PSID owner = nullptr;
        PACL dacl = nullptr;
        // Owns the block that owner and dacl point into.
        LocalMemory descriptor;
        const auto result = GetNamedSecurityInfoW (name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl, nullptr, reinterpret_cast<PSECURITY_DESCRIPTOR*> (&descriptor.pointer));

        if (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND)
            return Rights::missing;

        if (result != ERROR_SUCCESS)
        {
            reason = "its access list cannot be read: " + describeError (result);
            return Rights::unknown;
        }

        // No list at all grants everyone everything; an owner may always change the list.
        if (dacl == nullptr || ! isTrusted (owner))
            return Rights::open;

        for (DWORD i = 0; i < dacl->AceCount; ++i)
        {
            void* ace = nullptr;

            if (! GetAce (dacl, i, &ace))
                return Rights::open;

            const auto* header = static_cast<const ACE_HEADER*> (ace);

            // An inherit-only entry does not apply to this object itself, and a deny entry grants
            // nothing.
            if ((header->AceFlags & INHERIT_ONLY_ACE) != 0 || header->AceType == ACCESS_DENIED_ACE_TYPE)
                continue;

            // Any other kind of entry that may grant something is replaced rather than understood.
            if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
                return Rights::open;

            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*> (ace);

            // The Users entry written by replaceRights passes: 0x1200a9 shares no bit with
            // writeRights. A modify entry, 0x1301bf, leaves 0x10116 and makes the path open unless
            // its SID is accepted. The SID begins at SidStart and runs on past the structure.
            if ((allowed->Mask & writeRights) != 0 && ! isTrusted (reinterpret_cast<PSID> (&allowed->SidStart)))
                return Rights::open;
        }

        return Rights::adminOnly;
    }

    // The outcome is not reported: AdjustTokenPrivileges can succeed without granting a privilege
    // the token lacks, and the later change of owner or list then returns the error.
    void enablePrivilege (HANDLE token, const wchar_t* name)
    {
        TOKEN_PRIVILEGES privileges {};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;

        if (LookupPrivilegeValueW (nullptr, name, &privileges.Privileges[0].Luid))
            AdjustTokenPrivileges (token, FALSE, &privileges, 0, nullptr, nullptr);
    }

    // Administrators become the owner (an elevated process may take ownership
    // of what another account made), then the list is replaced whole.
    bool replaceRights (const juce::File& path, bool isFolder, juce::String& reason)
    {
        LocalMemory descriptor;

        if (! ConvertStringSecurityDescriptorToSecurityDescriptorW (isFolder ? folderAccess : fileAccess, SDDL_REVISION_1, reinterpret_cast<PSECURITY_DESCRIPTOR*> (&descriptor.pointer), nullptr))
        {
            reason = "the access list cannot be made: " + describeError (GetLastError());
            return false;
        }

        BOOL present = FALSE, defaulted = FALSE;
        // Points into descriptor, so it needs no freeing of its own.
        PACL dacl = nullptr;
        GetSecurityDescriptorDacl (descriptor.pointer, &present, &dacl, &defaulted);

        HANDLE token = nullptr;

        if (OpenProcessToken (GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        {
            // The first allows taking ownership without a right in the present list; the second
            // allows naming an owner other than the caller.
            enablePrivilege (token, L"SeTakeOwnershipPrivilege");
            enablePrivilege (token, L"SeRestorePrivilege");
            CloseHandle (token);
        }

        unsigned char administrators[SECURITY_MAX_SID_SIZE];
        DWORD sidSize = sizeof (administrators);
        auto name = widePath (path);

        if (! CreateWellKnownSid (WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize))
        {
            reason = "the administrators' identity cannot be made: " + describeError (GetLastError());
            return false;
        }

        // The owner goes first because an owner may rewrite the list even where the old one gives
        // administrators nothing. If this step fails, the list is left untouched.
        auto result = SetNamedSecurityInfoW (name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, administrators, nullptr, nullptr, nullptr);

        if (result == ERROR_SUCCESS)
            result = SetNamedSecurityInfoW (name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);

        if (result != ERROR_SUCCESS)
        {
            reason = "its access list cannot be replaced: " + describeError (result);
            return false;
        }

        return true;
    }

    // Does nothing to a path that is missing or already in order, so repeated calls are cheap and
    // write only when needed.
    bool repairOne (const juce::File& path, bool isFolder, juce::String& reason)
    {
        switch (getRights (path, reason))
        {
            case Rights::missing:
            case Rights::adminOnly:
                return true;
            case Rights::unknown:
                return false;
            case Rights::open:
                break;
        }

        if (! replaceRights (path, isFolder, reason))
            return false;

        // What was written is read back: only a list that now holds counts.
        if (getRights (path, reason) == Rights::adminOnly)
            return true;

        if (reason.isEmpty())
            reason = "its access list still lets other users write";

        return false;
    }
} // namespace

bool createFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    // CreateDirectoryW makes a single level, so the parents come first, with ordinary inherited
    // rights; only the last folder gets the list.
    if (! folder.getParentDirectory().createDirectory())
        return false;

    LocalMemory descriptor;

    if (! ConvertStringSecurityDescriptorToSecurityDescriptorW (folderAccess, SDDL_REVISION_1, reinterpret_cast<PSECURITY_DESCRIPTOR*> (&descriptor.pointer), nullptr))
        return false;

    SECURITY_ATTRIBUTES attributes {};
    attributes.nLength = sizeof (attributes);
    attributes.lpSecurityDescriptor = descriptor.pointer;
    attributes.bInheritHandle = FALSE;

    // Created with its list in place: there is no moment when it has ProgramData's.
    return CreateDirectoryW (widePath (folder).c_str(), &attributes) || folder.isDirectory();
}

// The folder comes before the file: once its list is replaced, other users can no longer add,
// delete or swap files in it while the file is handled. An empty file path means only the folder
// is repaired.
bool repair (const juce::File& folder, const juce::File& file, juce::String& reason)
{
    juce::String why;

    if (! repairOne (folder, true, why))
    {
        // Reads, for example: the folder 'C:\x' may be changed by other users and its access list
        // cannot be read: Windows error 5.
        reason = "the folder " + folder.getFullPathName().quoted ('\'') + " may be changed by other users and " + why;
        return false;
    }

    if (file.getFullPathName().isNotEmpty() && ! repairOne (file, false, why))
    {
        reason = "it may be changed by other users and " + why;
        return false;
    }

    return true;
}
} // namespace FolderSecurity
