#pragma once

#include <juce_core/juce_core.h>

/** How a path typed on the command line or written into the settings file is
    formed, by the rules of the platform that will open it. Only an absolute
    path names the same place whatever the working directory or the current
    drive; the other forms are told apart so that a refusal can say what to type.
*/
enum class PathForm
{
    absolute, ///< "/a/b"; "C:\a", "\\server\share\a", "\\?\C:\a"
    relative, ///< "a/b": from the working directory
    fromHome, ///< "~/a", "~user/a": only a shell expands these
    driveRelative, ///< "C:a": from the current folder of drive C (Windows)
    currentDrive, ///< "\a": from the root of the current drive (Windows)
    holdsQuote ///< 'C:\a" --log x': Windows argument rules turned a trailing '\"' into a quote (Windows)
};

/** The form by POSIX rules. */
PathForm getPosixPathForm (const juce::String& path);

/** The form by Windows rules, where '/' is a separator too and '"' is never part of a name. */
PathForm getWindowsPathForm (const juce::String& path);

/** The form by this platform's rules. */
PathForm getPathForm (const juce::String& path);
