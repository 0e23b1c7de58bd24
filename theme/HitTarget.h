#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the screen and the overlay panels share about their buttons, which are
    invisible hit targets whose owner paints their look.
*/
namespace HitTarget
{
/** A transparent, clickable button with this component name, added to the
    owner as a visible child; the listener hears its clicks and the owner its
    mouse events.
*/
std::unique_ptr<juce::TextButton> create (juce::Component& owner, juce::Button::Listener& listener, const juce::String& name);

/** Called from the owner's mouseUp: repaints a button released after its
    press was dragged off it, which ends without a state change of the button
    and so would leave the pressed fill behind.
*/
void repaintReleasedButton (juce::Component& owner, const juce::MouseEvent& event);

/** A button's fill: green while pressed, the muted text colour at three
    quarters while hovered and at half otherwise.
*/
juce::Colour getButtonFill (bool pressed, bool hovered);

/** An embedded SVG icon, drawn in black, with its black replaced by the ink
    (left black when the ink is black). Never null: data that is no image
    gives a drawable that draws nothing.
*/
std::unique_ptr<juce::Drawable> loadIcon (const void* data, size_t size, juce::Colour ink);

/** A rectangle whose width and height are clamped at zero, so that areas
    computed at the smallest window sizes never turn inside out.
*/
juce::Rectangle<float> nonNegative (float x, float y, float width, float height);
juce::Rectangle<float> nonNegative (juce::Rectangle<float> area);
} // namespace HitTarget
