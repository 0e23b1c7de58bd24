#pragma once

#include "panels/OverlayPanel.h"

/** The licence agreement in a scrolling text box, under the title "LICENSE AGREEMENT". */
class panel_eula : public OverlayPanel
{
public:
    explicit panel_eula (juce::String licenceText);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The editor that shows the text (for tests). */
    juce::TextEditor& getEditor() noexcept { return *licenceEditor; }

private:
    static void nameScrollBars (juce::Component& parent);

    std::unique_ptr<juce::TextEditor> licenceEditor;
    std::unique_ptr<juce::TextButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (panel_eula)
};
