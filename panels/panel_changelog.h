#pragma once

#include "panels/ChangelogStyle.h"
#include "panels/OverlayPanel.h"

/** The release notes, formatted from their Markdown, in a vertically scrolling view. */
class panel_changelog : public OverlayPanel
{
public:
    panel_changelog (const juce::String& releaseNotes, const juce::String& productName);
    ~panel_changelog() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Appends the parsed lines of the text to lines. */
    void parseChangelog (const juce::String& text);

    /** The styled lines, laid out for a width and drawn; it has no children. */
    class ChangelogContent : public juce::Component
    {
    public:
        explicit ChangelogContent (const std::vector<ChangelogLine>& linesToShow);

        /** Measures every line for the width and unit and resizes the component to fit. */
        void layoutLines (int width, float newUnit);

        void paint (juce::Graphics&) override;

        const std::vector<LayoutLine>& getLayout() const noexcept { return layout; }

        /** The notes as plain text, one line of text per line, bullets marked. */
        juce::String getPlainText() const;

        /** The notes take the focus, so that the arrow keys, Page Up/Down,
            Home and End reach the viewport around them.
        */
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;

        /** Read as one read-only text. */
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        const std::vector<ChangelogLine>& lines;
        std::vector<LayoutLine> layout;
        int layoutWidth = 0;
        float unit = 9.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangelogContent)
    };

    juce::Viewport& getViewport() noexcept { return *viewport; }
    ChangelogContent& getContent() noexcept { return *content; }

private:
    juce::String productName;
    std::vector<ChangelogLine> lines;
    std::unique_ptr<ChangelogContent> content;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::TextButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (panel_changelog)
};
