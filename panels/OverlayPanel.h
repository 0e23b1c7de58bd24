#pragma once

#include "theme/HitTarget.h"

/** What the four overlay panels share: the layout unit, the background, an
    optional title, the ring-and-"X" close control over an invisible button
    named "X", and dismissal by detaching from the screen.

    Each panel declares its own close button, in its own member order, and
    calls the helpers here from its constructor, paint, resized and
    buttonClicked.
*/
class OverlayPanel : public juce::Component,
                     public juce::Button::Listener,
                     private juce::KeyListener
{
public:
    /** The panel keeps Tab among its own controls; while it holds the focus
        itself, Tab reaches its first control.
    */
    OverlayPanel();

    /** The screen hands its unit (one hundredth of its width) to the panel. */
    void setUnit (float newUnit);
    float getUnit() const noexcept { return unit; }

    /** Moves the focus into the just opened panel: to its first control when
        the keyboard is in use, else to the panel itself, so that a mouse user
        sees no focus. Closing gives the focus back to the opener.
    */
    void takeFocus (juce::Component& opener);

    /** The screen hands over a focus it would otherwise take while the panel
        is open (a window focused again): to the control set to regain it,
        else to the panel's first control.
    */
    void takeFocusBack();

    /** Escape closes the panel as its close control does; Tab while the
        panel itself holds the focus reaches its first control.
    */
    bool keyPressed (const juce::KeyPress&) override;

    /** A click hides the focus ring until the keyboard is used again. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Read as a group with the panel's title and description. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    /** A transparent, clickable button named "X" and titled "Close", added and listened to. */
    std::unique_ptr<HitTarget::Button> createCloseButton();

    /** Fills the background and, when the title is not empty, draws it at the top left. */
    void paintFrame (juce::Graphics& g, const juce::String& title);

    /** The ring and the "X" over the close button, brighter while hovered. */
    void paintCloseControl (juce::Graphics& g, const juce::Button& closeButton);

    /** The close button's place near the top-right corner. */
    void placeCloseButton (juce::Button& closeButton);

    /** A transparent, clickable button, added as a visible child and listened to. */
    std::unique_ptr<HitTarget::Button> createInvisibleButton (const juce::String& name);

    /** For a child that uses keys itself (a text box): Escape still closes
        the panel, and a click on it still hides the focus ring.
    */
    void watchKeysAndClicks (juce::Component& child);

    /** The fill of a panel's own button: green while pressed, brighter while hovered. */
    static juce::Colour getButtonFill (const juce::Button& button);

    /** Detaches the panel from the screen, which still owns it, and gives the
        focus back to the control that opened the panel.
    */
    void dismiss();

    /** Repaints a button released after its press was dragged off it. */
    void mouseUp (const juce::MouseEvent&) override;

    /** The control that takeFocusBack gives the focus to, once; the first
        control again afterwards.
    */
    void setFocusOnReturn (juce::Component& control);

    float unit = 9.0f;

private:
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool isHostingModalDialog() const;

    juce::Component::SafePointer<juce::Component> focusOnClose, focusOnReturn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayPanel)
};
