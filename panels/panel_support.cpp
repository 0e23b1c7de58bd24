#include "panels/panel_support.h"

#include "BinaryData.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "panels/SupportMail.h"
#include "platform/UrlLauncher.h"
#include "theme/FittedLine.h"
#include "theme/HitTarget.h"
#include "theme/Palette.h"

// Used for both the painted text and the button's accessible description, so what is seen and what
// is read aloud stay the same.
juce::String panel_support::getDiscordText()
{
    return juce::String ("The ") + productText (MakerInfo::makerName)
           + " Discord is a vibrant community of musicians and producers, and this is the fastest way to get "
             "answers to simple questions. Just join and drop in the appropriate channel. ";
}

const char* const panel_support::mailText =
    "If you have more complicated questions, or matters that need to remain private, concerning account "
    "information, etc., feel free to email us.";

panel_support::panel_support (juce::String productNameToUse, juce::String productVersionToUse)
    : productName (std::move (productNameToUse)),
      productVersion (std::move (productVersionToUse))
{
    // The icons are drawn in black; on this panel they take the icon ink.
    discordIcon = HitTarget::loadIcon (BinaryData::icon_discord_svg, (size_t) BinaryData::icon_discord_svgSize, Palette::iconInk);
    mailIcon = HitTarget::loadIcon (BinaryData::icon_mail_svg, (size_t) BinaryData::icon_mail_svgSize, Palette::iconInk);

    closeButton = createCloseButton();
    // These names are the keys that buttonClicked() compares, so renaming a button here without
    // changing it there would leave its click without effect. The titles for the screen reader are
    // set separately below.
    discordButton = createInvisibleButton ("DISCORD");
    mailButton = createInvisibleButton ("MAIL");

    // A reader hears each link under its heading with the text beside it; the
    // about text and the copyright line describe the panel itself.
    discordButton->accessibleTitle = []
    { return juce::String ("DISCORD"); };
    // The callbacks capture nothing, so they hold no reference to the panel.
    discordButton->accessibleDescription = []
    { return getDiscordText(); };
    discordButton->accessibleHelp = []
    { return juce::String ("Click to open the Discord invitation in your web browser"); };
    discordButton->setExplicitFocusOrder (1);
    mailButton->accessibleTitle = []
    { return juce::String ("E-MAIL"); };
    mailButton->accessibleDescription = []
    { return juce::String (mailText); };
    mailButton->accessibleHelp = []
    { return juce::String ("Click to write a support e-mail in your mail program"); };
    mailButton->setExplicitFocusOrder (2);

    setTitle (getAboutHeading());
    setDescription (getAboutText() + "\n" + productText (MakerInfo::copyrightLine));
}

panel_support::~panel_support() = default;

// The maker's name and the installer family are put in capitals together: "Acme" and "Installer"
// would give "ABOUT ACME INSTALLER".
juce::String panel_support::getAboutHeading()
{
    return "ABOUT " + toCapitals (productText (MakerInfo::makerName) + " " + ProductInfo::installerFamilyName);
}

juce::String panel_support::getAboutText()
{
    // The line feed splits the text into two paragraphs when it is painted, and it is kept in the
    // panel's description too.
    return juce::String ("The ") + productText (MakerInfo::makerName) + " " + ProductInfo::installerFamilyName + " v" + ProductInfo::installerVersion
           + " cross-platform installater. \nFeel free to drop us a line if you have any suggestions or questions "
             "concerning its use.";
}

//==============================================================================
void panel_support::paint (juce::Graphics& g)
{
    const auto u = unit;

    // No frame title is passed, as the first contact heading takes the place at the top.
    paintFrame (g, {});
    paintCloseControl (g, *closeButton);

    // Lines of 3 units: four fit between the DISCORD button's top and the
    // E-MAIL heading, seven between the E-MAIL button's and the about heading.
    paintContact (g, "DISCORD", 7.0f, *discordButton, *discordIcon, getDiscordText(), 4);
    // The button's top is at 35 units, so seven lines of 3 end at about 56. The about heading is
    // centred at 62 and about 3 high, which leaves it clear. DISCORD ends likewise at 15 + 12 =
    // 27, above the E-MAIL letters that start near 29.5.
    paintContact (g, "E-MAIL", 27.0f, *mailButton, *mailIcon, mailText, 7);

    g.setColour (Palette::textMuted);
    g.setFont (g.getCurrentFont().withHeight (3.0f * u));
    // Kept so that it can be set again after each fitted line, whose own font may differ. Without
    // that, a heading fitted to the width would also change the about text below it.
    const auto font = g.getCurrentFont();
    const auto heading = FittedLine::fit (font, getAboutHeading(), 80.0f * u);
    g.setFont (heading.font);
    // The text is centred in a box from 57 to 67 units, so its letters lie around 62 and end
    // before the about text, which starts at 65.
    g.drawText (heading.text, juce::Rectangle<float> (10.0f * u, 57.0f * u, 80.0f * u, 10.0f * u), juce::Justification::centredLeft, false);
    g.setFont (font);

    // The final 0 selects JUCE's default limit for squeezing text horizontally; it does not allow
    // squeezing to nothing.
    g.drawFittedText (getAboutText(),
                      juce::roundToInt (10.0f * u),
                      juce::roundToInt (57.0f * u + 8.0f * u),
                      juce::roundToInt (80.0f * u),
                      juce::roundToInt (30.0f * u),
                      juce::Justification::topLeft,
                      20,
                      0.0f);

    const auto copyright = FittedLine::fit (font, productText (MakerInfo::copyrightLine), 80.0f * u);
    g.setFont (copyright.font);
    // The y value is the baseline, not the top, so the letters stand above 88 units.
    g.drawSingleLineText (copyright.text, (int) (10.0f * u), (int) (88.0f * u), juce::Justification::left);
    g.setFont (font);

    // Painted last, so that the button fills cannot cover the rings.
    HitTarget::paintFocusRing (g, *discordButton, discordButton->getBounds().toFloat(), u, u);
    HitTarget::paintFocusRing (g, *mailButton, mailButton->getBounds().toFloat(), u, u);
}

void panel_support::paintContact (juce::Graphics& g,
                                  const juce::String& heading,
                                  float headingY,
                                  const juce::Button& button,
                                  juce::Drawable& icon,
                                  const juce::String& text,
                                  int maxLines) const
{
    const auto u = unit;
    // The button fixes where the fill, icon and text go, while the heading has its own y. That y
    // must stay 8 units above the button's top, as 7 to 15 and 27 to 35 do now: the heading's box
    // is 10 high, so 5-unit letters in its middle end about half a unit above the button.
    const auto bounds = button.getBounds().toFloat();

    g.setColour (Palette::textLight);
    g.setFont (g.getCurrentFont().withHeight (5.0f * u));
    g.drawText (heading, juce::Rectangle<float> (10.0f * u, headingY * u, 80.0f * u, 10.0f * u), juce::Justification::centredLeft, true);

    g.setColour (getButtonFill (button));
    g.fillRoundedRectangle (bounds, u);

    // Taking 2 units off each side of a 10-unit button leaves a square of 6 for the icon, which is
    // centred in it with its proportions kept.
    icon.drawWithin (g, HitTarget::nonNegative (bounds.reduced (2.0f * u)), juce::RectanglePlacement::centred, 1.0f);

    g.setColour (Palette::textMuted);
    g.setFont (g.getCurrentFont().withHeight (3.0f * u));
    // The text starts 12 units right of the button's left edge, a gap of 2 beside a 10-unit
    // button. From x = 10 that gives 22, and the width of 70 ends it at 92.
    g.drawFittedText (text,
                      juce::roundToInt (bounds.getX() + 12.0f * u),
                      juce::roundToInt (bounds.getY()),
                      juce::roundToInt (70.0f * u),
                      juce::roundToInt (30.0f * u),
                      juce::Justification::topLeft,
                      maxLines,
                      0.0f);
}

// Sets the bounds that paint() later reads back for the fills, icons, texts and rings. Each
// position is rounded by itself to whole pixels: with a unit of 9, the mail button is at 90, 315
// and measures 90 by 90.
void panel_support::resized()
{
    const auto u = unit;

    placeCloseButton (*closeButton);
    discordButton->setBounds (juce::roundToInt (10.0f * u), juce::roundToInt (15.0f * u), juce::roundToInt (10.0f * u), juce::roundToInt (10.0f * u));
    mailButton->setBounds (juce::roundToInt (10.0f * u), juce::roundToInt (35.0f * u), juce::roundToInt (10.0f * u), juce::roundToInt (10.0f * u));
}

//==============================================================================
void panel_support::buttonClicked (juce::Button* button)
{
    // A name that matches none of the three is ignored.
    const auto name = button->getName();

    if (name == "X")
        dismiss();
    else if (name == "DISCORD")
        UrlLauncher::open (juce::URL (productText (MakerInfo::chatInviteUrl)));
    else if (name == "MAIL")
        composeSupportMail();
}

void panel_support::composeSupportMail()
{
    // Gathered at the click, so the report describes this computer as it is now.
    const auto address = SupportMail::makeSupportMailAddress (productName,
                                                              productVersion,
                                                              juce::SystemStats::getOperatingSystemName(),
                                                              juce::SystemStats::getDeviceDescription(),
                                                              juce::SystemStats::getCpuModel(),
                                                              productText (MakerInfo::supportEmailAddress));
    // juce::URL takes the query apart and escapes its values again, so this relies on the address
    // arriving with both fields already escaped.
    UrlLauncher::open (juce::URL (address));
}
