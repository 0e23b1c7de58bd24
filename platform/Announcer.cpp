/*
 * Passes announcements and accessibility changes to a replaceable handler or, when none is set, to
 * JUCE. Each of the two routes keeps its handler in a function-local static, which its setter
 * replaces through the returned reference.
 */
#include "platform/Announcer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Announcer
{
// The static is built on the first call, so it is ready even when another file's static
// initialisation uses it.
static std::function<void (const juce::String&)>& getHandler()
{
    static std::function<void (const juce::String&)> handler;
    return handler;
}

void announce (const juce::String& text)
{
    // An empty function tests as false, which is how setting nullptr brings the system announcer
    // back.
    if (auto& handler = getHandler())
        handler (text);
    else
        juce::AccessibilityHandler::postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::high);
}

void setHandler (std::function<void (const juce::String&)> handler)
{
    getHandler() = std::move (handler);
}

static std::function<void (juce::Component&, juce::AccessibilityEvent)>& getChangeHandler()
{
    static std::function<void (juce::Component&, juce::AccessibilityEvent)> handler;
    return handler;
}

void notifyChange (juce::Component& component, juce::AccessibilityEvent event)
{
    // A replacement handler is called even for a component without an accessibility handler.
    if (auto& handler = getChangeHandler())
        handler (component, event);
    else if (auto* accessibility = component.getAccessibilityHandler())
        accessibility->notifyAccessibilityEvent (event);
}

void setChangeHandler (std::function<void (juce::Component&, juce::AccessibilityEvent)> handler)
{
    getChangeHandler() = std::move (handler);
}
} // namespace Announcer
