#include "theme/HitTarget.h"

#include "theme/Palette.h"

namespace HitTarget
{
std::unique_ptr<juce::TextButton> create (juce::Component& owner, juce::Button::Listener& listener, const juce::String& name)
{
    auto button = std::make_unique<juce::TextButton>();
    owner.addAndMakeVisible (*button);
    button->setName (name);
    button->setAlpha (0.0f);
    button->addListener (&listener);
    button->addMouseListener (&owner, false);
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
