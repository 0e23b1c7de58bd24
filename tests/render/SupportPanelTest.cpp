/*
 * Drives the support panel's buttons and reads its texts while the panel is on no desktop window.
 * A button is found by name with findButton and handed straight to buttonClicked; what the panel
 * then opens is read from a CapturedUrls object, which has to exist before the click. Most
 * expected values come from MakerInfo, so they follow the product data.
 */
#include "../TestSupport.h"
#include "RenderSupport.h"
#include "installer/core/ProductInfo.h"
#include "panels/SupportMail.h"
#include "panels/panel_support.h"

#include <gtest/gtest.h>

using namespace RenderSupport;
using namespace TestSupport;

namespace
{
TEST (SupportPanel, MailButtonOpensTheComposedAddressOfThisComputer)
{
    CapturedUrls urls;
    panel_support panel ("Fernwick4", "4.2.0");

    // The direct call runs the handler at once, where JUCE's own triggerClick would post a message
    // and need a running message loop.
    panel.buttonClicked (&findButton (panel, "MAIL"));

    ASSERT_EQ (urls.opened.size(), 1);
    EXPECT_EQ (urls.opened[0],
               SupportMail::makeSupportMailAddress ("Fernwick4",
                                                    "4.2.0",
                                                    juce::SystemStats::getOperatingSystemName(),
                                                    juce::SystemStats::getDeviceDescription(),
                                                    juce::SystemStats::getCpuModel(),
                                                    MakerInfo::supportEmailAddress));
    // The comparison above builds its expectation with the same function, so a mistake in the
    // escaping would pass there. This literal pins it: a space is %20, a colon %3A and a line
    // break %0A.
    EXPECT_TRUE (urls.opened[0].startsWith (juce::String ("mailto:") + MakerInfo::supportEmailAddress + "?subject=Fernwick4%20help&body=Product%3A%20Fernwick4%204.2.0%0AOperating%20System%3A%20"));
}

// The maker's name is UTF-8 in product.cmake: "Söhne" must not come out as
// "SÃ¶hne" in the about heading, the about text or the copyright line.
TEST (SupportPanel, AboutHeadingAndCopyrightCarryTheMakersNameAsWritten)
{
    const juce::String maker { juce::CharPointer_UTF8 (MakerInfo::makerName) };
    const juce::String copyright { juce::CharPointer_UTF8 (MakerInfo::copyrightLine) };
    panel_support panel ({}, {});

    EXPECT_EQ (panel.getTitle(), "ABOUT " + toCapitals (maker) + " TOLLVANDERWICK");
    EXPECT_TRUE (panel.getDescription().endsWith ("\n" + copyright)) << panel.getDescription();
    EXPECT_TRUE (panel_support::getAboutText().startsWith ("The " + maker + " Tollvanderwick")) << panel_support::getAboutText();
}

TEST (SupportPanel, ChatButtonOpensTheInviteAndCloseOnlyDetaches)
{
    CapturedUrls urls;
    juce::Component screen;
    // Declared after screen, so the panel is destroyed first, while its parent still exists.
    auto panel = std::make_unique<panel_support> (juce::String(), juce::String());
    screen.addAndMakeVisible (*panel);

    panel->buttonClicked (&findButton (*panel, "DISCORD"));
    EXPECT_EQ (urls.opened, juce::StringArray (MakerInfo::chatInviteUrl));
    EXPECT_EQ (panel->getParentComponent(), &screen);

    // "MAILX" begins with "MAIL": a match by prefix would open a second address and raise the
    // count to 2.
    juce::TextButton stranger;
    stranger.setName ("MAILX");
    panel->buttonClicked (&stranger);
    EXPECT_EQ (urls.opened.size(), 1) << "names are compared exactly";

    // Closing removes the panel from its parent but must not delete it, since the unique_ptr still
    // owns it and the next line reads it.
    panel->buttonClicked (&findButton (*panel, "X"));
    EXPECT_EQ (panel->getParentComponent(), nullptr);
    EXPECT_EQ (urls.opened.size(), 1);
}
} // namespace
