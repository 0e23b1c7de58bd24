#pragma once

#include <juce_core/juce_core.h>

/** Makes many freshly written files durable in one batch, then the folders:
    the files' write-back is started for all of them before the first wait, so
    the disk sees one stream of writes instead of one round trip per file.
    True when every file and folder was synced (as syncFile and syncFolder).
*/
bool syncFilesThenFolders (const juce::Array<juce::File>& files, const juce::Array<juce::File>& folders);
