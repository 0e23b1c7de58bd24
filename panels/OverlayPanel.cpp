#include "panels/OverlayPanel.h"

#include "theme/Palette.h"

void OverlayPanel::setUnit (float newUnit)
{
    unit = newUnit;
}

std::unique_ptr<juce::TextButton> OverlayPanel::createInvisibleButton (const juce::String& name)
{
    auto button = std::make_unique<juce::TextButton>();
    addAndMakeVisible (*button);
    button->setName (name);
    button->setAlpha (0.0f);
    button->addListener (this);
    button->addMouseListener (this, false);
    return button;
}

std::unique_ptr<juce::TextButton> OverlayPanel::createCloseButton()
{
    return createInvisibleButton ("X");
}

void OverlayPanel::paintFrame (juce::Graphics& g, const juce::String& title)
{
    g.fillAll (Palette::background);
    g.setColour (Palette::textLight);

    if (title.isNotEmpty())
    {
        g.setFont (g.getCurrentFont().withHeight (4.0f * unit));
        g.drawSingleLineText (title, (int) (4.0f * unit), (int) (6.0f * unit), juce::Justification::left);
    }
}

void OverlayPanel::paintCloseControl (juce::Graphics& g, const juce::Button& closeButton)
{
    const auto ring = closeButton.getBounds().toFloat().reduced (2.0f * unit);
    const auto square = juce::Rectangle<float> (ring.getX(), ring.getY(), juce::jmax (0.0f, ring.getWidth()), juce::jmax (0.0f, ring.getHeight()));

    g.setColour (closeButton.isMouseOver (false) ? Palette::textMuted : Palette::textMuted.withAlpha (0.5f));
    g.drawEllipse (square, 0.25f * unit);
    g.setFont (g.getCurrentFont().withHeight (3.0f * unit));
    g.drawText ("X", square, juce::Justification::centred, true);
}

void OverlayPanel::placeCloseButton (juce::Button& closeButton)
{
    closeButton.setBounds (juce::roundToInt (88.0f * unit),
                           juce::roundToInt (1.5f * unit),
                           juce::roundToInt (8.0f * unit),
                           juce::roundToInt (8.0f * unit));
}

juce::Colour OverlayPanel::getButtonFill (const juce::Button& button)
{
    if (button.isMouseButtonDown (false))
        return Palette::accentGreen;

    return Palette::textMuted.withAlpha ((juce::uint8) (button.isMouseOver (false) ? 0xbf : 0x80));
}

void OverlayPanel::mouseUp (const juce::MouseEvent& event)
{
    // A press dragged off a button ends without a state change of the button,
    // so nothing else would take the pressed fill away.
    if (event.eventComponent != this)
        repaint (event.eventComponent->getBounds());
}

void OverlayPanel::dismiss()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}
