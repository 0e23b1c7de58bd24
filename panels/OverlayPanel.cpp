/*
 * Gives overlay panels their shared frame, close control and handling of keys, clicks and focus. A
 * panel remembers the control that opened it when it takes the focus, and returns the focus there
 * once it is dismissed. Escape arrives by two routes, as the panel's own key press or through a
 * listener on a child that uses keys itself, and both end in the same dismissal. Key presses and
 * clicks also switch the shared keyboard-in-use state, which decides where the focus goes on
 * opening. Drawing and placement are multiples of the unit.
 */
#include "panels/OverlayPanel.h"

#include "theme/FittedLine.h"
#include "theme/FocusRing.h"
#include "theme/Geometry.h"
#include "theme/HitTarget.h"
#include "theme/Palette.h"

OverlayPanel::OverlayPanel()
{
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

std::unique_ptr<juce::AccessibilityHandler> OverlayPanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

void OverlayPanel::setUnit (float newUnit)
{
    unit = newUnit;
}

std::unique_ptr<HitTarget::Button> OverlayPanel::createInvisibleButton (const juce::String& name)
{
    return HitTarget::create (*this, *this, name);
}

std::unique_ptr<HitTarget::Button> OverlayPanel::createCloseButton()
{
    auto button = createInvisibleButton ("X");
    button->accessibleTitle = []
    { return juce::String ("Close"); };
    button->accessibleHelp = []
    { return juce::String ("Click or Escape to close this panel"); };

    // Last in the Tab order, after the panel's own controls.
    button->setExplicitFocusOrder (1000);
    return button;
}

void OverlayPanel::watchKeysAndClicks (juce::Component& child)
{
    // A key listener hears the key before the text box, which would swallow Escape.
    child.addKeyListener (this);
    // The second argument includes components nested in the child, where the click may actually
    // land. The events reach the panel's own mouseDown and mouseUp.
    child.addMouseListener (this, true);
}

void OverlayPanel::takeFocus (juce::Component& opener)
{
    // Held as a SafePointer, so an opener deleted while the panel is open reads as null in
    // dismiss.
    focusOnClose = &opener;

    if (FocusRing::isKeyboardInUse())
        if (auto traverser = createKeyboardFocusTraverser())
            if (auto* first = traverser->getDefaultComponent (this))
                return first->grabKeyboardFocus();

    grabKeyboardFocus();
}

void OverlayPanel::setFocusOnReturn (juce::Component& control)
{
    focusOnReturn = &control;
}

void OverlayPanel::takeFocusBack()
{
    // JUCE expects a component to be on screen when it grabs the focus, so a detached or hidden
    // panel leaves it alone.
    if (! isShowing())
        return;

    if (auto* control = focusOnReturn.getComponent(); control != nullptr && isParentOf (control) && control->isShowing())
    {
        // Cleared before the grab, so it serves one return only. A control that is hidden or no
        // longer inside the panel fails the test above and stays remembered for a later call.
        focusOnReturn = nullptr;
        return control->grabKeyboardFocus();
    }

    if (auto traverser = createKeyboardFocusTraverser())
        if (auto* first = traverser->getDefaultComponent (this))
            return first->grabKeyboardFocus();

    grabKeyboardFocus();
}

bool OverlayPanel::isHostingModalDialog() const
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    // Only a dialog inside this panel counts; a modal component elsewhere does not hold back
    // Escape.
    return modal != nullptr && isParentOf (modal);
}

bool OverlayPanel::keyPressed (const juce::KeyPress& key)
{
    FocusRing::setKeyboardInUse (true);

    // Escape in a dialog shown inside the panel (the framework's folder
    // dialog) is that dialog's Cancel, which hears it after the panel.
    if (key.isKeyCode (juce::KeyPress::escapeKey) && isHostingModalDialog())
        return false;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        dismiss();
        return true;
    }

    return FocusRing::moveFocusIntoContainer (*this, key);
}

bool OverlayPanel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Every key but Escape is passed on by returning false, so the child still receives what is
    // typed.
    if (! key.isKeyCode (juce::KeyPress::escapeKey) || isHostingModalDialog())
        return false;

    FocusRing::setKeyboardInUse (true);
    dismiss();
    return true;
}

void OverlayPanel::mouseDown (const juce::MouseEvent&)
{
    FocusRing::setKeyboardInUse (false);
}

void OverlayPanel::paintFrame (juce::Graphics& g, const juce::String& title)
{
    g.fillAll (Palette::background);
    g.setColour (Palette::textLight);

    if (title.isNotEmpty())
    {
        // It ends a unit before the close control at 88 units, whatever the name in it.
        const auto fitted = FittedLine::fit (g.getCurrentFont().withHeight (4.0f * unit), title, 83.0f * unit);
        g.setFont (fitted.font);
        g.drawSingleLineText (fitted.text, (int) (4.0f * unit), (int) (6.0f * unit), juce::Justification::left);
        // FittedLine may have narrowed the font to fit the title. The scale is reset because later
        // drawing, such as the close control's "X", derives its font from the current one.
        g.setFont (fitted.font.withHorizontalScale (1.0f));
    }
}

void OverlayPanel::paintCloseControl (juce::Graphics& g, const juce::Button& closeButton)
{
    // Two units come off each side of the 8-unit button, so the ring is 4 units across while the
    // clickable area stays larger. At a unit of 9 that is a 36-pixel ring in a 72-pixel button.
    const auto ring = closeButton.getBounds().toFloat().reduced (2.0f * unit);
    const auto square = Geometry::nonNegative (ring);

    g.setColour (closeButton.isMouseOver (false) ? Palette::textMuted : Palette::textMuted.withAlpha (0.5f));
    g.drawEllipse (square, 0.25f * unit);
    g.setFont (g.getCurrentFont().withHeight (3.0f * unit));
    g.drawText ("X", square, juce::Justification::centred, true);

    FocusRing::paint (g, closeButton, square, square.getWidth() * 0.5f, unit);
}

void OverlayPanel::placeCloseButton (juce::Button& closeButton)
{
    // The button ends at 88 + 8 = 96 units of the panel's 100, which leaves the same 4-unit margin
    // as the title has on the left.
    closeButton.setBounds (juce::roundToInt (88.0f * unit),
                           juce::roundToInt (1.5f * unit),
                           juce::roundToInt (8.0f * unit),
                           juce::roundToInt (8.0f * unit));
}

juce::Colour OverlayPanel::getButtonFill (const juce::Button& button)
{
    return HitTarget::getButtonFill (button.isMouseButtonDown (false), button.isMouseOver (false));
}

void OverlayPanel::mouseUp (const juce::MouseEvent& event)
{
    HitTarget::repaintReleasedButton (*this, event);
}

void OverlayPanel::dismiss()
{
    // Detaching does not delete the panel, so the key handlers can still return normally after
    // this call. The opener takes the focus after the removal, so that its grab is the last one.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    if (focusOnClose != nullptr && focusOnClose->isShowing())
        focusOnClose->grabKeyboardFocus();
}
