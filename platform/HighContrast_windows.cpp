#include "platform/HighContrast.h"

#include <juce_core/juce_core.h>

#include <windows.h>

namespace HighContrast
{
bool isOn()
{
    // The variable, where set, decides, as on the other systems.
    const auto variable = juce::SystemStats::getEnvironmentVariable ("QF_HIGH_CONTRAST", {}).trim();

    if (variable.isNotEmpty())
        return variable != "0";

    HIGHCONTRASTW settings {};
    settings.cbSize = sizeof (settings);

    if (! SystemParametersInfoW (SPI_GETHIGHCONTRAST, settings.cbSize, &settings, 0))
        return false;

    return (settings.dwFlags & HCF_HIGHCONTRASTON) != 0;
}
} // namespace HighContrast
