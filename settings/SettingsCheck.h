#pragma once

#include <juce_core/juce_core.h>

/** The checks a settings file's bytes pass before they reach JUCE's XML
    parser, which trusts its input: a file that could make it read past the
    end, recurse without bound or loop for ever is refused unparsed.
*/
namespace SettingsCheck
{
/** Files above this size are refused unread; a real one is well under 2 KB. */
inline constexpr juce::int64 maximumFileSize = 1024 * 1024;

/** A file with more element tags than this, and so possibly nested deeper, is refused
    before it reaches the XML parser.
*/
inline constexpr int maximumNestingDepth = 32;

/** True when the text may be handed to the XML parser: within the size
    limit, valid UTF-8, few enough element tags, no document type
    declaration, processing instructions only before the root element, and
    every '&' the start of a whole reference.
*/
bool isAcceptableText (const juce::MemoryBlock& bytes);
} // namespace SettingsCheck
