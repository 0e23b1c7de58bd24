#pragma once

#include <juce_core/juce_core.h>

/** True only when the path names an existing regular file (a symbolic link
    counts as what it points to). A named pipe, a device, a socket or a folder
    gives false. The file is never opened, so asking cannot block.
*/
bool isRegularFile (const juce::File& file);
