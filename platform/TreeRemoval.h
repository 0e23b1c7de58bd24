#pragma once

#include <juce_core/juce_core.h>

/** Removes the entry at the name in a folder, and everything below it: the
    user asked for it to go, so read-only files and folders of this account's
    do not stop it halfway. Links are removed as links and never followed, so
    nothing outside the tree changes. True when the name is free; a missing
    entry is true.

    The folder comes as DestinationFolder holds it. POSIX works relative to
    its open descriptor all the way down, so no name swapped meanwhile leads
    anywhere else; only this account's folders that cannot be listed or
    emptied get their owner's rights (a file's removal asks its folder only),
    and with ownRootOnly an entry at the name that another account owns is
    left, and false returned. Windows, where the folder is held by its path,
    works by paths, clears every read-only attribute in the tree, and leaves
    the owner's check to the caller.
*/
bool removeTree (juce::pointer_sized_int folderHandle, const juce::File& folder, const juce::String& name, bool ownRootOnly);
