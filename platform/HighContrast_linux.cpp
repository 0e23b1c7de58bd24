#include "platform/HighContrast.h"

#include <juce_core/juce_core.h>

namespace HighContrast
{
bool isOn()
{
    // The variable decides when set; otherwise the desktop's theme, which the
    // high-contrast switch of GNOME and others names "HighContrast".
    const auto variable = juce::SystemStats::getEnvironmentVariable ("QF_HIGH_CONTRAST", {}).trim();

    if (variable.isNotEmpty())
        return variable != "0";

    return juce::SystemStats::getEnvironmentVariable ("GTK_THEME", {}).containsIgnoreCase ("HighContrast");
}
} // namespace HighContrast
