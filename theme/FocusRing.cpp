/*
 * Holds one process-wide flag for keyboard use and draws, repaints and moves focus according to
 * it. Painting reads the flag, so a change repaints the focused component's whole window, while a
 * plain focus move needs only the ring's area repainted in the owner.
 */
#include "theme/FocusRing.h"

#include "theme/Palette.h"

namespace FocusRing
{
namespace
{
    bool& keyboardInUse()
    {
        static bool inUse = false;
        return inUse;
    }
} // namespace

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

juce::Rectangle<float> getArea (juce::Rectangle<float> box, float unit)
{
    return box.expanded (0.6f * unit);
}

void paint (juce::Graphics& g, const juce::Component& control, juce::Rectangle<float> box, float cornerSize, float unit)
{
    if (! isKeyboardInUse() || ! control.hasKeyboardFocus (false) || ! control.isVisible())
        return;

    g.setColour (Palette::textLight);
    // The corner radius grows by the same 0.6 units as the box, keeping the curves parallel. At
    // unit 10 the ring sits 6 pixels out with a 3.5 pixel stroke.
    g.drawRoundedRectangle (getArea (box, unit), cornerSize + 0.6f * unit, juce::jmax (2.0f, 0.35f * unit));
}

void repaint (juce::Component& owner, juce::Rectangle<int> box)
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

    // Tab counts as used even when the container has no control to focus.
    return true;
}
} // namespace FocusRing
