#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The installer's look: the palette's colours and one rounded typeface, made
    from the embedded font, for every font the program asks for.
*/
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();

    //==============================================================================
    /** Always the embedded regular typeface, whatever family, style or size is asked for. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** Height 30, plain, with a little extra letter spacing. */
    juce::Font getPopupMenuFont() override;

    /** A pill of the icon ink, without arrow, outline or text. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    /** A plain font of 0.7 times the box's height. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** The text centred across the whole box. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** The framework's outline, or, while the box has the keyboard focus and
        the keyboard is in use, the focus ring inside its edge.
    */
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    //==============================================================================
    /** The typeface made from the embedded regular font, parsed once. */
    juce::Typeface::Ptr regularTypeface;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
