#include "panels/OverlayPanel.h"

#include "theme/HitTarget.h"
#include "theme/Palette.h"

void OverlayPanel::setUnit (float newUnit)
{
    unit = newUnit;
}

std::unique_ptr<juce::TextButton> OverlayPanel::createInvisibleButton (const juce::String& name)
{
    return HitTarget::create (*this, *this, name);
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
    const auto square = HitTarget::nonNegative (ring);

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
    return HitTarget::getButtonFill (button.isMouseButtonDown (false), button.isMouseOver (false));
}

void OverlayPanel::mouseUp (const juce::MouseEvent& event)
{
    HitTarget::repaintReleasedButton (*this, event);
}

void OverlayPanel::dismiss()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}
