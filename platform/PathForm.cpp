/*
 * Sorts a path by its first characters alone, without touching the disk; an empty path is
 * relative.
 */
#include "platform/PathForm.h"

PathForm getPosixPathForm (const juce::String& path)
{
    if (path.startsWithChar ('~'))
        return PathForm::fromHome;

    return path.startsWithChar ('/') ? PathForm::absolute : PathForm::relative;
}

PathForm getWindowsPathForm (const juce::String& path)
{
    const auto isSeparator = [] (juce::juce_wchar c)
    { return c == '\\' || c == '/'; };

    // Tested first, or 'C:\a" --log x' would pass as absolute.
    if (path.containsChar ('"'))
        return PathForm::holdsQuote;

    if (path.startsWithChar ('~'))
        return PathForm::fromHome;

    // Only ASCII letters name drives. "C:" alone has the terminator at path[2], so it is
    // driveRelative.
    if (path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[0] < 128 && path[1] == ':')
        return isSeparator (path[2]) ? PathForm::absolute : PathForm::driveRelative;

    if (isSeparator (path[0]))
        return isSeparator (path[1]) ? PathForm::absolute : PathForm::currentDrive;

    return PathForm::relative;
}
