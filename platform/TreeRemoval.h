#pragma once

#include <juce_core/juce_core.h>

/** Removes the entry at the name in a folder, and everything below it: the
    user asked for it to go, so read-only files and folders of this account's
    do not stop it halfway; another account's are never changed. Links are
    removed as links and never followed, so nothing outside the tree changes.
    With ownRootOnly an entry at the name that another account owns is left,
    and false returned. True when the name is free; a missing entry is true.

    The folder comes as DestinationFolder holds it. POSIX works relative to
    its open descriptor all the way down, so no name swapped meanwhile leads
    anywhere else. Windows, where it is held by its path, works by paths and
    leaves the owner's check to the caller.
*/
bool removeTree (juce::pointer_sized_int folderHandle, const juce::File& folder, const juce::String& name, bool ownRootOnly);
