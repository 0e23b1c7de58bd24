#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Reads the fixed file version from the version resource of a Windows PE image
    (a plug-in binary built for Windows: .vst3, .clap, .aaxplugin, .dll, .exe).

    The result is "major.minor.build.revision" taken from VS_FIXEDFILEINFO: the high
    and low 16-bit halves of dwFileVersionMS, then of dwFileVersionLS, e.g. "1.0.3.0".
    That is the same text JUCE's File::getVersion gives on Windows.

    Offsets are counted from the start of the stream, whatever its current position.
    Only the headers, the section table, the resource directory entries on the way to
    the version resource and the start of the version block are read, through a 1 KB
    buffer: two or three kilobytes for a usual image and a bounded few dozen at most,
    however large the plug-in.

    Returns an empty string when the stream is not a PE image, has no version resource,
    or anything on the way is truncated, out of range or inconsistent.
*/
juce::String readPeFileVersion (juce::InputStream& input);

/** Opens the file and reads its fixed file version as readPeFileVersion (InputStream&) does.

    Returns an empty string when the file is missing, is a folder or cannot be opened.
*/
juce::String readPeFileVersion (const juce::File& file);
