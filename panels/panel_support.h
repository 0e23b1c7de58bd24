#pragma once

#include "panels/OverlayPanel.h"

/** Support: the community-chat link, a pre-filled support mail and the about text. */
class panel_support : public OverlayPanel
{
public:
    /** The product the support mail is about. */
    panel_support (juce::String productName, juce::String productVersion);
    ~panel_support() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Opens a new mail to the support address, filled in with the product and this computer. */
    void composeSupportMail();

    const juce::String& getProductName() const noexcept { return productName; }
    const juce::String& getProductVersion() const noexcept { return productVersion; }

    /** The about text, naming this installer's version. */
    static juce::String getAboutText();

private:
    /** The about section's heading, naming the maker's installers. */
    static juce::String getAboutHeading();

    /** A heading, a button with its fill and icon, and the text beside it in
        at most maxLines lines (condensed if need be), so that it stays above
        the next heading whatever the maker's name makes of its length.
    */
    void paintContact (juce::Graphics&, const juce::String& heading, float headingY, const juce::Button&, juce::Drawable& icon, const juce::String& text, int maxLines) const;

    static juce::String getDiscordText();

    const juce::String productName, productVersion;
    static const char* const mailText;

    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<HitTarget::Button> mailButton;
    std::unique_ptr<HitTarget::Button> discordButton;
    std::unique_ptr<juce::Drawable> discordIcon;
    std::unique_ptr<juce::Drawable> mailIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (panel_support)
};
