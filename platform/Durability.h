#pragma once

#include <juce_core/juce_core.h>

/** Makes a file's data and its own metadata durable: when this returns true
    they survive a power cut. False when the file cannot be opened or the
    system reports that the data did not reach the disk.
*/
bool syncFile (const juce::File& file);

/** Makes a folder's entries durable: files created, renamed or removed in it
    stay so after a power cut. Where the system offers no such flush for
    folders (it journals renames itself), this is true without one; false when
    the folder cannot be opened or the flush failed.
*/
bool syncFolder (const juce::File& folder);
