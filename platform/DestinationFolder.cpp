#include "platform/DestinationFolder.h"

// Outermost first, so that a failed pass can take away exactly what it made;
// a folder another process made meanwhile counts as there, not as made.
DestinationFolder::Status DestinationFolder::createFolders (const juce::File& folder, juce::Array<juce::File>& created)
{
    if (folder.isDirectory())
        return Status::ok;

    if (isPathTooLong (folder.getFullPathName()))
        return Status::tooLong;

    const auto parent = folder.getParentDirectory();

    if (parent != folder)
        if (const auto status = createFolders (parent, created); status != Status::ok)
            return status;

    const auto status = makeOneFolder (folder);

    if (status == Status::ok)
        created.add (folder);

    return status == Status::exists && folder.isDirectory() ? Status::ok : status;
}
