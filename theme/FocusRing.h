#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The keyboard's side of the screen and the panels: whether it is in use,
    the ring drawn around the focused control, and Tab into a container.
*/
namespace FocusRing
{
/** Whether the keyboard has been used since the last mouse click. The focus
    ring shows only then, so mouse users see the screen as it always was.
*/
bool isKeyboardInUse();

/** Changes whether the keyboard is in use; when that changes, the window of
    the focused control is repainted, so its ring appears or goes.
*/
void setKeyboardInUse (bool inUse);

/** The outline of the focus ring around a control's painted box. */
juce::Rectangle<float> getArea (juce::Rectangle<float> box, float unit);

/** Draws the focus ring around the box when the control has the keyboard
    focus and the keyboard is in use: a light outline just outside the box,
    apart from the yellow selection outline that sits on its edge.
*/
void paint (juce::Graphics&, const juce::Component& control, juce::Rectangle<float> box, float cornerSize, float unit);

/** Repaints, in the owner, the area a control's focus ring covers. */
void repaint (juce::Component& owner, juce::Rectangle<int> box);

/** For a focus container (the screen, a panel) that holds the keyboard focus
    itself: Tab moves the focus to its first control, Shift-Tab to its last.
    True when the key was used.
*/
bool moveFocusIntoContainer (juce::Component& container, const juce::KeyPress& key);
} // namespace FocusRing
