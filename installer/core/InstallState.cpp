/*
 * Maps each install state to its fixed label; a value outside the enumeration falls through to
 * "NOT INSTALLED".
 */
#include "installer/core/InstallState.h"

juce::String getInstallStateLabel (InstallState state)
{
    switch (state)
    {
        case InstallState::installed:
            return "INSTALLED";
        case InstallState::needsUpdate:
            return "NEEDS UPDATE";
        case InstallState::notInstalled:
            break;
    }

    return "NOT INSTALLED";
}
