#include "platform/SyncBatch.h"

#include "platform/Durability.h"

// Where the system has no way to start write-back ahead, each file is flushed in turn.
bool syncFilesThenFolders (const juce::Array<juce::File>& files, const juce::Array<juce::File>& folders)
{
    bool ok = true;

    for (const auto& file : files)
        ok = syncFile (file) && ok;

    for (const auto& folder : folders)
        ok = syncFolder (folder) && ok;

    return ok;
}
