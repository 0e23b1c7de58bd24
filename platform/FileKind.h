#pragma once

#include <juce_core/juce_core.h>

/** True when the path names a regular file: not a folder, named pipe, device,
    socket or (on Windows) reparse point, any of which can block or mislead a
    reader that opens it. Found from the path's attributes alone; the file is
    never opened. JUCE's File::existsAsFile() is true for a named pipe.
    On POSIX a symbolic link counts as what it points to.
*/
bool isRegularFile (const juce::File& file);
