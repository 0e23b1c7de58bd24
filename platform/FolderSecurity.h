#pragma once

#include <juce_core/juce_core.h>

/** The access rights of the maker's folder, which holds what an elevated
    installer trusts: the settings file that chooses where it writes, and the
    locks. On Windows the folder lives in the all-users data folder, where
    standard users may create files by inheritance, so it must belong to
    administrators alone: SYSTEM and Administrators full control, Users read
    and execute, nothing inherited. On Linux and macOS the folder is the
    user's own and these calls change nothing.
*/
namespace FolderSecurity
{
/** Creates the folder, with its parents; a folder this call creates gets the
    administrators-only access list. False when it cannot be created.
*/
bool createFolder (const juce::File& folder);

/** Where the folder, or the file in it, exists with rights that let anyone but
    SYSTEM and administrators write it or change its rights, replaces them
    (taking ownership first). True when what exists is now administrators-only,
    or nothing exists; false with the reason when it could not be made so.
*/
bool repair (const juce::File& folder, const juce::File& file, juce::String& reason);
} // namespace FolderSecurity
