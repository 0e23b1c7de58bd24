#pragma once

#include <juce_core/juce_core.h>

/** True when the path names a regular file: not a folder, named pipe, device,
    socket or (on Windows) reparse point, any of which can block or mislead a
    reader that opens it. Found from the path's attributes alone; the file is
    never opened. JUCE's File::existsAsFile() is true for a named pipe.
    On POSIX a symbolic link counts as what it points to.
*/
bool isRegularFile (const juce::File& file);

/** What a look at a path's attributes found; the file is never opened. */
enum class PathLook
{
    missing, ///< nothing there: POSIX ENOENT, Windows ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND
    regularFile, ///< as isRegularFile()
    other, ///< a folder, pipe, device or other non-regular entry
    failed ///< the look itself failed (a link loop, no access, an I/O error): whether anything is there is unknown
};

/** Looks at the path; error gets the system's reason when the look failed. */
PathLook lookAtPath (const juce::File& file, juce::String& error);
