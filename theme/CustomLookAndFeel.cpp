/*
 * Gives the JUCE widgets their colours, one embedded typeface and a few custom shapes. The
 * constructor loads the typeface and fills the colour table that the stock drawing code reads, so
 * widgets without an override here still follow the palette. The overrides then handle popup menu
 * text, combo boxes and the outline of text editors.
 */
#include "theme/CustomLookAndFeel.h"

#include "BinaryData.h"
#include "platform/EmbeddedTypeface.h"
#include "theme/FocusRing.h"
#include "theme/Palette.h"

CustomLookAndFeel::CustomLookAndFeel()
{
    // Read in place from the executable's data: nothing is written or installed,
    // and the system's own fonts are never listed.
    regularTypeface = createEmbeddedTypeface (BinaryData::SFProRoundedRegular_otf,
                                              (size_t) BinaryData::SFProRoundedRegular_otfSize);

    // Half transparent, so whatever lies beneath a highlighted menu row or a property label tints
    // the green.
    const auto halfGreen = Palette::accentGreen.withAlpha (0.5f);

    setColour (juce::PopupMenu::backgroundColourId, Palette::background);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, halfGreen);
    setColour (juce::PopupMenu::textColourId, Palette::textLight);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::textLight);
    setColour (juce::AlertWindow::backgroundColourId, Palette::background);
    setColour (juce::AlertWindow::textColourId, Palette::textMuted);
    setColour (juce::PropertyComponent::labelTextColourId, halfGreen);
    setColour (juce::ScrollBar::thumbColourId, Palette::textMuted);
    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::TextEditor::backgroundColourId, Palette::background);
    setColour (juce::ListBox::backgroundColourId, Palette::background);
    setColour (juce::TextButton::buttonColourId, Palette::background);
    setColour (juce::Label::textColourId, Palette::textLight);
}

juce::Typeface::Ptr CustomLookAndFeel::getTypefaceForFont (const juce::Font&)
{
    // The requested font is ignored, so a bold or differently named font still gets this one face.
    return regularTypeface;
}

juce::Font CustomLookAndFeel::getPopupMenuFont()
{
    // Extra kerning is a proportion of the font height: 0.1 at height 30 adds about 3 units
    // between characters.
    return juce::Font (30.0f, juce::Font::plain).withHorizontalScale (1.0f).withExtraKerningFactor (0.1f);
}

void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    g.setColour (Palette::iconInk);
    // A corner radius of half the height makes the ends semicircles: a box 40 high gets radius 20.
    // No arrow or outline is drawn.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) height * 0.5f);
}

juce::Font CustomLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Text scales with the box: a height of 40 gives a 28 high font.
    return juce::Font ((float) box.getHeight() * 0.7f, juce::Font::plain);
}

void CustomLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
    label.setText (label.getText(), juce::dontSendNotification);
}

void CustomLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child of the editor.
    if (FocusRing::isKeyboardInUse() && editor.hasKeyboardFocus (true))
    {
        g.setColour (Palette::textLight);
        g.drawRect (0, 0, width, height, 2);
        // Returning here keeps the stock outline from being painted over the ring.
        return;
    }

    LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
}
