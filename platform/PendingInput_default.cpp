#include "platform/PendingInput.h"

// Windows and macOS hand each event to the window as it arrives.
std::unique_ptr<PendingInput> watchPendingInput (juce::Component&)
{
    return {};
}
