/*
 * Shows the licence text in a multi-line text editor inside the overlay frame. The constructor
 * fills, colours and names the editor once; after that resized() places it and the close button in
 * multiples of the unit, and a button click dismisses the panel.
 */
#include "panels/panel_eula.h"

#include "theme/Palette.h"

panel_eula::panel_eula (juce::String licenceText)
{
    licenceEditor = std::make_unique<juce::TextEditor>();
    addAndMakeVisible (*licenceEditor);
    licenceEditor->setMultiLine (true, true);
    // False keeps the editor from sending a change message for this first text.
    licenceEditor->setText (licenceText, false);
    // Recolours text that is already in the editor, so it has to follow setText().
    licenceEditor->applyColourToAllText (Palette::textMuted, true);
    licenceEditor->setColour (juce::TextEditor::outlineColourId, Palette::background);
    licenceEditor->setColour (juce::TextEditor::focusedOutlineColourId, Palette::background);

    closeButton = createCloseButton();

    setTitle ("LICENSE AGREEMENT");
    licenceEditor->setTitle ("LICENSE AGREEMENT");
    licenceEditor->setExplicitFocusOrder (1);
    watchKeysAndClicks (*licenceEditor);
    nameScrollBars (*licenceEditor);
}

void panel_eula::nameScrollBars (juce::Component& parent)
{
    // The text box's own scroll bars, which a screen reader reaches as well.
    for (auto* child : parent.getChildren())
    {
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (child))
            bar->setTitle ("Licence scroll bar");

        // The bars sit deeper than the editor's direct children, inside its viewport, hence the
        // descent through the whole tree. Bars added after this call would stay unnamed.
        nameScrollBars (*child);
    }
}

void panel_eula::paint (juce::Graphics& g)
{
    paintFrame (g, "LICENSE AGREEMENT");
    paintCloseControl (g, *closeButton);
}

void panel_eula::resized()
{
    licenceEditor->setBounds (juce::roundToInt (4.0f * unit), juce::roundToInt (12.0f * unit), juce::roundToInt (92.0f * unit), juce::roundToInt (80.0f * unit));
    placeCloseButton (*closeButton);
}

void panel_eula::buttonClicked (juce::Button*)
{
    dismiss();
}
