/*
 * Passes an address to the handler if one is set, else to the system's launcher.
 */
#include "platform/UrlLauncher.h"

namespace UrlLauncher
{
static std::function<void (const juce::URL&)>& getHandler()
{
    static std::function<void (const juce::URL&)> handler;
    return handler;
}

void open (const juce::URL& url)
{
    // An empty function tests false, so nullptr brings the launcher back.
    if (auto& handler = getHandler())
        handler (url);
    else
        url.launchInDefaultBrowser();
}

void setHandler (std::function<void (const juce::URL&)> handler)
{
    getHandler() = std::move (handler);
}
} // namespace UrlLauncher
