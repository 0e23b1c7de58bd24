#include "panels/SupportMail.h"
#include "installer/core/ProductInfo.h"
#include "panels/panel_support.h"
#include "platform/UrlLauncher.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// Catches what the panels would hand to the system, and restores the system launcher after.
class CapturedUrls
{
public:
    CapturedUrls()
    {
        UrlLauncher::setHandler ([this] (const juce::URL& url)
                                 { opened.add (url.toString (true)); });
    }

    ~CapturedUrls() { UrlLauncher::setHandler (nullptr); }

    juce::StringArray opened;
};

juce::Button& findButton (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getName() == name)
            return *button;

    throw std::runtime_error ("no button " + name.toStdString());
}

TEST (SupportMail, AddressCarriesEscapedSubjectAndBody)
{
    const auto address = SupportMail::makeSupportMailAddress ("Fernwick4",
                                                              "4.2.0",
                                                              "Windows 11",
                                                              "Windows (Desktop)",
                                                              "Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz, rev 2",
                                                              "support@example.com");

    EXPECT_EQ (address,
               "mailto:support@example.com"
               "?subject=Fernwick4%20help"
               "&body=Product%3A%20Fernwick4%204.2.0%0A"
               "Operating%20System%3A%20Windows%2011%0A"
               "Device%3A%20Windows%20(Desktop)%0A"
               "CPU%3A%20Intel(R)%20Core(TM)%20i7-9700%20CPU%20%40%203.00GHz%2C%20rev%202%0A"
               "%0A"
               "Your%20problem%2C%20and%20the%20steps%20to%20recreate%20it%2C%20if%20possible%3A%0A");
}

TEST (SupportMail, ProcessorWithoutNameGivesAnEmptyCpuLine)
{
    const auto body = SupportMail::makeBody ("Fernwick4", "4.2.0", "Linux", "Desktop", {});

    EXPECT_TRUE (body.contains ("\nCPU: \n\nYour problem"));
    EXPECT_TRUE (body.startsWith ("Product: Fernwick4 4.2.0\n"));
    EXPECT_TRUE (body.endsWith ("if possible:\n"));
}

TEST (SupportMail, EscapingKeepsOnlyLettersDigitsAndUnreservedMarks)
{
    const std::pair<const char*, const char*> cases[] = {
        { "aZ09_-.~()", "aZ09_-.~()" },
        { " \n:,@", "%20%0A%3A%2C%40" },
        { "a&b=c?d#e+f%g/h", "a%26b%3Dc%3Fd%23e%2Bf%25g%2Fh" },
        { "*!'$[]", "%2A%21%27%24%5B%5D" },
        { "\xc3\xa9\xe2\x80\xa2", "%C3%A9%E2%80%A2" },
    };

    for (const auto& [text, escaped] : cases)
        EXPECT_EQ (SupportMail::escape (juce::String::fromUTF8 (text)), escaped) << text;
}

TEST (SupportMail, ReachesTheSystemUnchangedThroughJuceUrl)
{
    // The launcher hands URL::toString (true) to the system: JUCE splits the
    // query into parameters, decodes them and escapes them again.
    const std::array<const char*, 5> fields[] = {
        { "Fernwick4", "4.2.0", "Linux", "Desktop", "" },
        { "A+B", "1.0", "OS #1 & more", "x=y?z", "100% (R)" },
        { "_", "~", "%20", "+", "%2B" },
        { "\xc3\xa9", "\xe2\x80\xa2", ";/", "'\"", "\t\r\n" },
        { "", "", "", "", "" },
    };

    for (const auto& f : fields)
    {
        const auto address = SupportMail::makeSupportMailAddress (juce::String::fromUTF8 (f[0]),
                                                                  juce::String::fromUTF8 (f[1]),
                                                                  juce::String::fromUTF8 (f[2]),
                                                                  juce::String::fromUTF8 (f[3]),
                                                                  juce::String::fromUTF8 (f[4]),
                                                                  "support@example.com");
        EXPECT_EQ (juce::URL (address).toString (true), address);
    }
}

//==============================================================================
TEST (SupportPanel, MailButtonOpensTheComposedAddressOfThisComputer)
{
    CapturedUrls urls;
    panel_support panel;
    panel.productName = "Fernwick4";
    panel.productVersion = "4.2.0";

    panel.buttonClicked (&findButton (panel, "MAIL"));

    ASSERT_EQ (urls.opened.size(), 1);
    EXPECT_EQ (urls.opened[0],
               SupportMail::makeSupportMailAddress ("Fernwick4",
                                                    "4.2.0",
                                                    juce::SystemStats::getOperatingSystemName(),
                                                    juce::SystemStats::getDeviceDescription(),
                                                    juce::SystemStats::getCpuModel(),
                                                    MakerInfo::supportEmailAddress));
    EXPECT_TRUE (urls.opened[0].startsWith ("mailto:support@example.com?subject=Fernwick4%20help&body=Product%3A%20Fernwick4%204.2.0%0AOperating%20System%3A%20"));
}

TEST (SupportPanel, ChatButtonOpensTheInviteAndCloseOnlyDetaches)
{
    CapturedUrls urls;
    juce::Component screen;
    auto panel = std::make_unique<panel_support>();
    screen.addAndMakeVisible (*panel);

    panel->buttonClicked (&findButton (*panel, "DISCORD"));
    EXPECT_EQ (urls.opened, juce::StringArray (MakerInfo::chatInviteUrl));
    EXPECT_EQ (panel->getParentComponent(), &screen);

    juce::TextButton stranger;
    stranger.setName ("MAILX");
    panel->buttonClicked (&stranger);
    EXPECT_EQ (urls.opened.size(), 1) << "names are compared exactly";

    panel->buttonClicked (&findButton (*panel, "X"));
    EXPECT_EQ (panel->getParentComponent(), nullptr);
    EXPECT_EQ (urls.opened.size(), 1);
}
} // namespace
