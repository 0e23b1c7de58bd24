#include "theme/HitTarget.h"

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

    bool& keyboardInUse()
    {
        static bool inUse = false;
        return inUse;
    }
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
    setToggleState (isChecked(), juce::dontSendNotification);
}

bool Button::keyPressed (const juce::KeyPress& key)
{
    // JUCE's buttons take Return only, and click later; here both keys click
    // at once, as the mouse does.
    if (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey))
    {
        setKeyboardInUse (true);
        clickNow();
        return true;
    }

    return false;
}

void Button::focusGained (FocusChangeType cause)
{
    if (cause == focusChangedByTabKey)
        setKeyboardInUse (true);

    if (auto* owner = getParentComponent())
        repaintFocusRing (*owner, getBounds());

    if (onFocusChange)
        onFocusChange();
}

void Button::focusLost (FocusChangeType)
{
    if (auto* owner = getParentComponent())
        repaintFocusRing (*owner, getBounds());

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
    button->setAlpha (0.0f);
    button->addListener (&listener);
    button->addMouseListener (&owner, false);
    button->clickListener = &listener;
    return button;
}

void repaintReleasedButton (juce::Component& owner, const juce::MouseEvent& event)
{
    if (event.eventComponent != &owner)
        owner.repaint (event.eventComponent->getBounds());
}

juce::Colour getButtonFill (bool pressed, bool hovered)
{
    if (pressed)
        return Palette::accentGreen;

    return Palette::textMuted.withAlpha (hovered ? 0.75f : 0.5f);
}

//==============================================================================
bool isKeyboardInUse()
{
    return keyboardInUse();
}

void setKeyboardInUse (bool inUse)
{
    if (keyboardInUse() == inUse)
        return;

    keyboardInUse() = inUse;

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->getTopLevelComponent()->repaint();
}

juce::Rectangle<float> getFocusRingArea (juce::Rectangle<float> box, float unit)
{
    return box.expanded (0.6f * unit);
}

void paintFocusRing (juce::Graphics& g, const juce::Component& control, juce::Rectangle<float> box, float cornerSize, float unit)
{
    if (! isKeyboardInUse() || ! control.hasKeyboardFocus (false) || ! control.isVisible())
        return;

    g.setColour (Palette::textLight);
    g.drawRoundedRectangle (getFocusRingArea (box, unit), cornerSize + 0.6f * unit, juce::jmax (2.0f, 0.35f * unit));
}

void repaintFocusRing (juce::Component& owner, juce::Rectangle<int> box)
{
    // The ring lies within a unit of the box, and a unit is a hundredth of the owner's width.
    owner.repaint (box.expanded (juce::roundToInt ((float) owner.getWidth() * 0.01f) + 2));
}

bool moveFocusIntoContainer (juce::Component& container, const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::tabKey) || ! container.hasKeyboardFocus (false))
        return false;

    if (auto traverser = container.createKeyboardFocusTraverser())
    {
        const auto controls = traverser->getAllComponents (&container);

        if (! controls.empty())
        {
            setKeyboardInUse (true);
            auto* target = key.getModifiers().isShiftDown() ? controls.back() : controls.front();
            target->grabKeyboardFocus();
        }
    }

    return true;
}

//==============================================================================
std::unique_ptr<juce::Drawable> loadIcon (const void* data, size_t size, juce::Colour ink)
{
    auto drawable = juce::Drawable::createFromImageData (data, size);

    if (drawable == nullptr)
        drawable = std::make_unique<juce::DrawableComposite>();

    if (ink != juce::Colours::black)
        drawable->replaceColour (juce::Colours::black, ink);

    return drawable;
}

juce::Rectangle<float> nonNegative (float x, float y, float width, float height)
{
    return { x, y, juce::jmax (0.0f, width), juce::jmax (0.0f, height) };
}

juce::Rectangle<float> nonNegative (juce::Rectangle<float> area)
{
    return nonNegative (area.getX(), area.getY(), area.getWidth(), area.getHeight());
}
} // namespace HitTarget
