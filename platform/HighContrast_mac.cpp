/*
 * On macOS only the variable counts: unset, blank or "0" means off.
 */
#include "platform/HighContrast.h"

#include <juce_core/juce_core.h>

namespace HighContrast
{
bool isOn()
{
    const auto variable = juce::SystemStats::getEnvironmentVariable ("QF_HIGH_CONTRAST", {}).trim();
    return variable.isNotEmpty() && variable != "0";
}
} // namespace HighContrast
