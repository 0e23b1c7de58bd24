#pragma once

#include <juce_core/juce_core.h>

/** Hands web and mail addresses to the system: the default browser, or the
    handler for mailto addresses. One place, so that tests can watch what the
    screen and the panels would open.
*/
namespace UrlLauncher
{
/** Opens the address; a failure is not reported. */
void open (const juce::URL& url);

/** Replaces the system launcher (pass nullptr to restore it). */
void setHandler (std::function<void (const juce::URL&)> handler);
} // namespace UrlLauncher
