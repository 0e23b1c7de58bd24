#pragma once

#include <juce_core/juce_core.h>

/** The one name of a path, however it is spelt: links, "." and ".." of the
    nearest existing folder resolved by the system (and on Windows its short
    names, drive aliases and "\\?\" forms, folded to one case), the rest of
    the path, which does not exist yet, appended as the system would read it.
    Two spellings of one bundle give one canonical path; an empty path gives
    an empty one.
*/
juce::String getCanonicalPath (const juce::File& path);
