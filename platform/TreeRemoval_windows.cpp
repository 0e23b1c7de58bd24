/*
 * Deletes a tree by path in two passes: read-only attributes are cleared from the top down, then
 * JUCE deletes recursively. Neither pass's result is used; the answer is whether the name is free
 * at the end, so an entry that was missing from the start gives true.
 */
#include "platform/TreeRemoval.h"

#include <windows.h>

namespace
{
// Reparse points (links and junctions) are cleared themselves but never entered.
bool makeWritable (const juce::String& path)
{
    const auto attributes = GetFileAttributesW (path.toWideCharPointer());

    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;

    bool ok = true;

    // Only the read-only bit is dropped; the other attributes are written back as they were.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        ok = SetFileAttributesW (path.toWideCharPointer(), attributes & ~(DWORD) FILE_ATTRIBUTE_READONLY) != 0;

    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return ok;

    WIN32_FIND_DATAW found;
    const auto search = FindFirstFileW ((path + "\\*").toWideCharPointer(), &found);

    if (search == INVALID_HANDLE_VALUE)
        return ok;

    do
    {
        const juce::String name (found.cFileName);

        // The call stands before "&& ok", so one failure does not keep the remaining siblings from
        // being cleared.
        if (name != "." && name != "..")
            ok = makeWritable (path + "\\" + name) && ok;
    } while (FindNextFileW (search, &found) != 0);

    FindClose (search);
    return ok;
}
} // namespace

bool removeTree (juce::pointer_sized_int, const juce::File& folder, const juce::String& name, bool)
{
    // Read-only attributes would stop the deletion halfway.
    const auto path = folder.getChildFile (name);
    makeWritable (path.getFullPathName());
    path.deleteRecursively();
    return ! path.exists() && ! path.isSymbolicLink();
}
