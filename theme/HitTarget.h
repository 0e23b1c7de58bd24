#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The buttons of the screen and the overlay panels: invisible hit targets
    whose owner paints their look. The focus ring is FocusRing's.
*/
namespace HitTarget
{
/** A transparent button that the keyboard reaches too: Tab focuses it, Space
    and Return click it at once, and it tells a screen reader its title, role,
    state and help, answered when asked. Its owner paints its look, the focus
    ring included.
*/
class Button : public juce::TextButton
{
public:
    Button() = default;

    /** What a click delivers, now: the listener hears buttonClicked. Does
        nothing while the button is hidden or disabled.
    */
    void clickNow();

    /** The title a screen reader reads; the component name when not set. */
    std::function<juce::String()> accessibleTitle;

    /** The description and the help text a screen reader reads; none when not set. */
    std::function<juce::String()> accessibleDescription, accessibleHelp;

    /** Called when the button gains or loses the keyboard focus. */
    std::function<void()> onFocusChange;

    /** When set, the button is a toggle button, checked while this says so. */
    std::function<bool()> isChecked;

    /** Takes the checked state from isChecked through the framework's toggle
        state, which tells a screen reader when it changed.
    */
    void updateToggleState();

    /** Space and Return click the button; any other key goes on to the owner. */
    bool keyPressed (const juce::KeyPress&) override;

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    friend std::unique_ptr<Button> create (juce::Component&, juce::Button::Listener&, const juce::String&);
    juce::Button::Listener* clickListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};

/** A transparent, clickable button with this component name, added to the
    owner as a visible child; the listener hears its clicks and the owner its
    mouse events.
*/
std::unique_ptr<Button> create (juce::Component& owner, juce::Button::Listener& listener, const juce::String& name);

/** Called from the owner's mouseUp: repaints a button released after its
    press was dragged off it, which ends without a state change of the button
    and so would leave the pressed fill behind.
*/
void repaintReleasedButton (juce::Component& owner, const juce::MouseEvent& event);

/** A button's fill: green while pressed, the muted text colour at three
    quarters while hovered and at half otherwise.
*/
juce::Colour getButtonFill (bool pressed, bool hovered);

} // namespace HitTarget
