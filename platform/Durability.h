#pragma once

#include <juce_core/juce_core.h>

/** Making a written file survive a crash or power loss, in the order a durable
    replacement needs: write the new file, syncFile it, moveFileOver the
    target, then syncFolder the folder, so that after a crash the target holds
    either the old bytes or all the new ones.
*/

/** Forces a file's data to the disk (POSIX fsync, Windows FlushFileBuffers).
    False when the file cannot be opened or the system reports a failure.
*/
bool syncFile (const juce::File& file);

/** Forces a folder's entries (files created, renamed or deleted in it) to the
    disk: POSIX fsync on the folder; on Windows FlushFileBuffers on the folder
    opened with FILE_FLAG_BACKUP_SEMANTICS, where a refusal of access counts as
    success because flushing a folder needs rights an ordinary user lacks and
    NTFS keeps its own journal. A file system that cannot sync folders counts
    as success too.
*/
bool syncFolder (const juce::File& folder);

/** Moves source over target in one step, so a reader sees the old file or the
    new one and never neither: POSIX rename; Windows MoveFileExW with
    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH. Both must be on the
    same volume; keep them in the same folder.
*/
bool moveFileOver (const juce::File& source, const juce::File& target);
