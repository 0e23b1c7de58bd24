/*
 * Makes transparent child buttons that report clicks to a listener while their owner does the
 * painting. Mouse clicks take the framework's listener route; Space, Return and screen-reader
 * actions go through clickNow, which calls the same listener directly. A button with isChecked set
 * mirrors its owner's state through updateToggleState, and the accessibility handler reads that
 * mirrored state. Focus changes repaint the ring's area in the owner, since the ring lies outside
 * the button's bounds.
 */
#include "theme/HitTarget.h"

#include "theme/FocusRing.h"
#include "theme/Palette.h"

namespace HitTarget
{
namespace
{
    // What a screen reader sees of a hit target: a button, or a toggle button
    // whose checked state is the owner's, with the texts the owner gives.
    class ButtonHandler : public juce::AccessibilityHandler
    {
    public:
        // Role, actions and interfaces are fixed here, so isChecked has to be set before the
        // handler is created; setting it later leaves a plain button role. The helpers take b
        // because the button member is not yet initialised while the base is constructed.
        explicit ButtonHandler (Button& b)
            : AccessibilityHandler (b, b.isChecked ? juce::AccessibilityRole::toggleButton : juce::AccessibilityRole::button, makeActions (b), makeInterfaces (b)),
              button (b)
        {
        }

        juce::String getTitle() const override
        {
            if (button.accessibleTitle)
                return button.accessibleTitle();

            return button.getName();
        }

        juce::String getDescription() const override { return button.accessibleDescription ? button.accessibleDescription() : juce::String(); }
        juce::String getHelp() const override { return button.accessibleHelp ? button.accessibleHelp() : juce::String(); }

        juce::AccessibleState getCurrentState() const override
        {
            auto state = AccessibilityHandler::getCurrentState();

            if (button.isChecked)
            {
                state = state.withCheckable();

                // This is the state last copied by updateToggleState, not a fresh call of
                // isChecked, so the owner has to call that method after its own state changes.
                if (button.getToggleState())
                    state = state.withChecked();
            }

            return state;
        }

    private:
        // A toggle's value, "On" or "Off", as the framework's own toggle buttons read.
        struct ToggleValue : juce::AccessibilityTextValueInterface
        {
            explicit ToggleValue (Button& b) : button (b) {}
            bool isReadOnly() const override { return true; }
            juce::String getCurrentValueAsString() const override { return button.getToggleState() ? "On" : "Off"; }
            void setValueAsString (const juce::String&) override {}

            Button& button;
        };

        static Interfaces makeInterfaces (Button& b)
        {
            if (b.isChecked)
                return { std::make_unique<ToggleValue> (b) };

            return {};
        }

        static juce::AccessibilityActions makeActions (Button& b)
        {
            auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&b]
                                                                   { b.clickNow(); });

            if (b.isChecked)
                actions = actions.addAction (juce::AccessibilityActionType::toggle, [&b]
                                             { b.clickNow(); });

            return actions;
        }

        Button& button;
    };
} // namespace

//==============================================================================
void Button::clickNow()
{
    if (clickListener != nullptr && isEnabled() && isVisible())
        clickListener->buttonClicked (this);
}

void Button::updateToggleState()
{
    if (! isChecked)
        return;

    setToggleable (true);
    // Without a notification the copy does not count as a click, so syncing the state cannot
    // trigger the listener's action.
    setToggleState (isChecked(), juce::dontSendNotification);
}

bool Button::keyPressed (const juce::KeyPress& key)
{
    // JUCE's buttons take Return only, and click later; here both keys click
    // at once, as the mouse does.
    if (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey))
    {
        FocusRing::setKeyboardInUse (true);
        clickNow();
        // The key is used up even when clickNow did nothing because the button is disabled.
        return true;
    }

    return false;
}

void Button::focusGained (FocusChangeType cause)
{
    // Set before the repaint below, so that the ring is already allowed when the owner paints.
    // Focus gained in another way leaves the flag as it was.
    if (cause == focusChangedByTabKey)
        FocusRing::setKeyboardInUse (true);

    if (auto* owner = getParentComponent())
        FocusRing::repaint (*owner, getBounds());

    if (onFocusChange)
        onFocusChange();
}

void Button::focusLost (FocusChangeType)
{
    if (auto* owner = getParentComponent())
        FocusRing::repaint (*owner, getBounds());

    if (onFocusChange)
        onFocusChange();
}

std::unique_ptr<juce::AccessibilityHandler> Button::createAccessibilityHandler()
{
    return std::make_unique<ButtonHandler> (*this);
}

//==============================================================================
std::unique_ptr<Button> create (juce::Component& owner, juce::Button::Listener& listener, const juce::String& name)
{
    auto button = std::make_unique<Button>();
    owner.addAndMakeVisible (*button);
    button->setName (name);
    // Alpha 0 hides the framework's own button drawing, yet the component stays visible in JUCE's
    // sense and still receives the mouse.
    button->setAlpha (0.0f);
    button->addListener (&listener);
    button->addMouseListener (&owner, false);
    // The same listener is stored a second time for clickNow; it has to outlive the button's use.
    // The caller owns the returned button, as the owner component does not delete its children.
    button->clickListener = &listener;
    return button;
}

void repaintReleasedButton (juce::Component& owner, const juce::MouseEvent& event)
{
    // Bounds are relative to the parent, so they suit owner.repaint only for a direct child. An
    // event from the owner itself is skipped.
    if (event.eventComponent != &owner)
        owner.repaint (event.eventComponent->getBounds());
}

juce::Colour getButtonFill (bool pressed, bool hovered)
{
    if (pressed)
        return Palette::accentGreen;

    return Palette::textMuted.withAlpha (hovered ? 0.75f : 0.5f);
}

} // namespace HitTarget
