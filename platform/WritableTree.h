#pragma once

#include <juce_core/juce_core.h>

/** Lets this user delete what lies at and below the path: every file and
    folder of this user's that is read-only (POSIX write permission; the
    Windows read-only attribute) is made writable, and a folder also readable
    and searchable. Symbolic links are never followed, so nothing outside the
    tree changes. True when nothing was left that this call had to change but
    could not; a missing path is true.
*/
bool makeTreeWritable (const juce::File& root);
