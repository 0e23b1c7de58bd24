/*
 * Selects the Windows rules for builds that use this definition.
 */
#include "platform/PathForm.h"

PathForm getPathForm (const juce::String& path)
{
    return getWindowsPathForm (path);
}
