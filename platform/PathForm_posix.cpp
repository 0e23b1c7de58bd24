/*
 * Selects the POSIX rules for builds that use this definition.
 */
#include "platform/PathForm.h"

PathForm getPathForm (const juce::String& path)
{
    return getPosixPathForm (path);
}
