#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Says a short text to the user's screen reader, such as the outcome of a
    pass. One place, so that tests can hear what would be said: JUCE hands it
    to the system's accessibility service on Windows and macOS, and has none on
    Linux.
*/
namespace Announcer
{
/** Announces the text at high priority; nothing happens without a screen reader. */
void announce (const juce::String& text);

/** Replaces the system announcer (pass nullptr to restore it). */
void setHandler (std::function<void (const juce::String&)> handler);

/** Tells the screen reader that something it reads of the component changed
    (its title, value or state); nothing happens while it has no handler.
*/
void notifyChange (juce::Component& component, juce::AccessibilityEvent event);

/** Replaces the system's change notification (pass nullptr to restore it). */
void setChangeHandler (std::function<void (juce::Component&, juce::AccessibilityEvent)> handler);
} // namespace Announcer
