/*
 * Climbs from the path to the nearest level that finalPathOf can open, takes the name the system
 * gives it, appends the levels below as the system would read them and folds the result to lower
 * case.
 */
#include "platform/CanonicalPath.h"

#include <windows.h>

namespace
{
// The system reads a level without its trailing dots and spaces: "VST3." is "VST3".
juce::String asTheSystemReadsIt (const juce::String& level)
{
    const auto trimmed = level.trimCharactersAtEnd (". ");
    // A level made only of dots and spaces would trim to nothing and vanish from the path, so it
    // is kept whole.
    return trimmed.isEmpty() ? level : trimmed;
}

juce::String finalPathOf (const juce::File& folder)
{
    // The backup flag is what lets CreateFileW open a folder; links are followed, so the handle is
    // their target's.
    const auto handle = CreateFileW (folder.getFullPathName().toWideCharPointer(),
                                     FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr,
                                     OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS,
                                     nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return {};

    WCHAR buffer[32768];
    const auto length = GetFinalPathNameByHandleW (handle, buffer, (DWORD) juce::numElementsInArray (buffer), VOLUME_NAME_DOS);
    CloseHandle (handle);

    // A buffer that is too small is reported by returning the size needed, with no path written.
    if (length == 0 || length >= (DWORD) juce::numElementsInArray (buffer))
        return {};

    juce::String path (buffer, (size_t) length);

    // "\\?\UNC\server\share" loses its first 8 characters and becomes "\\server\share".
    if (path.startsWith ("\\\\?\\UNC\\"))
        return "\\\\" + path.substring (8);

    return path.startsWith ("\\\\?\\") ? path.substring (4) : path;
}
} // namespace

juce::String getCanonicalPath (const juce::File& path)
{
    juce::StringArray rest;

    for (auto existing = path; existing.getFullPathName().isNotEmpty(); existing = existing.getParentDirectory())
    {
        if (const auto resolved = finalPathOf (existing); resolved.isNotEmpty())
        {
            auto canonical = resolved;

            // Trimming first keeps a drive root "C:\" from giving "C:\\name".
            for (const auto& level : rest)
                canonical = canonical.trimCharactersAtEnd ("\\") + "\\" + asTheSystemReadsIt (level);

            // The file system compares names without regard to case.
            return canonical.toLowerCase();
        }

        if (existing.getParentDirectory() == existing)
            break;

        rest.insert (0, existing.getFileName());
    }

    return path.getFullPathName().toLowerCase();
}
