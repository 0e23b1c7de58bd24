#pragma once

#include <juce_core/juce_core.h>

/** The checks a settings file's bytes pass before they reach JUCE's XML
    parser, which trusts its input: only a whole, well-formed document that
    the parser reads as it is written gets through. A file that could make it
    read past the end, recurse without bound or loop for ever is refused
    unparsed, and so is one cut short or badly nested, which the parser would
    read as a smaller document (and the settings panel would then write back
    without the keys it lost).
*/
namespace SettingsCheck
{
/** Files above this size are refused unread; a real one is well under 2 KB. */
inline constexpr juce::int64 maximumFileSize = 1024 * 1024;

/** Elements nested deeper than this (the root is level 1) are refused before
    they reach the XML parser, which recurses once per level. Any number of
    elements may sit side by side.
*/
inline constexpr int maximumNestingDepth = 64;

/** True when the text may be handed to the XML parser: within the size limit,
    valid UTF-8 with no NUL, and one whole, well-formed root element whose tags
    all close in order and nest no deeper than the limit, with nothing after it
    but comments, processing instructions and white space. Beyond well-formed
    XML the parser's own limits hold: no document type declaration, ASCII
    names, every '&' the start of one of the five predefined entities or of a
    character reference short enough for the parser, and no processing
    instruction inside an element that is followed by text (the parser loops
    there). It accepts, as the parser does, what JUCE itself writes for control
    characters in a value, and comment text that XML would refuse.
*/
bool isAcceptableText (const juce::MemoryBlock& bytes);
} // namespace SettingsCheck
