#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the four overlay panels share: the layout unit, the background, an
    optional title, the ring-and-"X" close control over an invisible button
    named "X", and dismissal by detaching from the screen.

    Each panel declares its own close button, in its own member order, and
    calls the helpers here from its constructor, paint, resized and
    buttonClicked.
*/
class OverlayPanel : public juce::Component,
                     public juce::Button::Listener
{
public:
    OverlayPanel() = default;

    /** The screen hands its unit (one hundredth of its width) to the panel. */
    void setUnit (float newUnit);
    float getUnit() const noexcept { return unit; }

protected:
    /** A transparent, clickable button named "X", added and listened to. */
    std::unique_ptr<juce::TextButton> createCloseButton();

    /** Fills the background and, when the title is not empty, draws it at the top left. */
    void paintFrame (juce::Graphics& g, const juce::String& title);

    /** The ring and the "X" over the close button, brighter while hovered. */
    void paintCloseControl (juce::Graphics& g, const juce::Button& closeButton);

    /** The close button's place near the top-right corner. */
    void placeCloseButton (juce::Button& closeButton);

    /** A transparent, clickable button, added as a visible child and listened to. */
    std::unique_ptr<juce::TextButton> createInvisibleButton (const juce::String& name);

    /** The fill of a panel's own button: green while pressed, brighter while hovered. */
    static juce::Colour getButtonFill (const juce::Button& button);

    /** Detaches the panel from the screen; the screen still owns it. */
    void dismiss();

    /** Repaints a button released after its press was dragged off it. */
    void mouseUp (const juce::MouseEvent&) override;

    float unit = 9.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayPanel)
};
