/*
 * Drives the installer's main screen as a user would and checks what follows in its model, on the
 * disk and in its painted pixels. Most tests build a fresh home, build the screen on that home's
 * model, then call its click, hover and modifier handlers directly. Bundles must be in place
 * before the screen is built, because formats found installed then start out selected. Pixel
 * positions assume a size of 600 by 600, where one unit is 6 pixels, unless a test sets another. A
 * pass started by the INSTALL click outlives the click, so waitForPass comes before its result is
 * read.
 */
#include "installer/MainComponent.h"
#include "../TestSupport.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "platform/FileLock.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/IconLoader.h"
#include "theme/Palette.h"

#include <BinaryData.h>

#include <gtest/gtest.h>
#include <optional>

using namespace TestSupport;

namespace
{
// The screen with a stand-in mouse: tests say which button is hovered or pressed.
class TestScreen : public MainComponent
{
public:
    using MainComponent::MainComponent;
    // Both start empty, so no named button counts as hovered or pressed until a test sets one. The
    // screen asks again at each use, so a change here shows in the next paint or
    // buttonStateChanged call.
    juce::String hovered, pressed;

protected:
    bool isButtonHovered (const juce::Button& b) const override { return b.getName() == hovered; }
    bool isButtonPressed (const juce::Button& b) const override { return b.getName() == pressed; }
};

// Paints the screen and its children into a new image of the screen's size, so pixel positions are
// screen positions. The image is a snapshot: after a change of hover, press or model a test has to
// paint again.
juce::Image paintScreen (MainComponent& screen)
{
    juce::Image image (juce::Image::ARGB, screen.getWidth(), screen.getHeight(), true);
    juce::Graphics g (image);
    screen.paintEntireComponent (g, false);
    return image;
}

// A pixel is "like" a colour when every channel is within a few steps of it.
::testing::AssertionResult looksLike (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    // Alpha is left out of the comparison, and a difference equal to the tolerance still passes.
    const auto close = [tolerance] (int a, int b)
    { return std::abs (a - b) <= tolerance; };

    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (false) << ", expected " << expected.toDisplayString (false);
}

// The opaque colour that a translucent fill leaves on the background, for comparison with a
// painted pixel. For a channel at 20 in the background and 220 in the fill, an alpha of 0.5 gives
// about 120.
juce::Colour over (juce::Colour fill, float alpha)
{
    return Palette::background.overlaidWith (fill.withAlpha (alpha));
}

// Wider than looksLike's default of 3, the tolerance of 8 also counts pixels slightly blended at
// the edges of shapes and letters. The area's right and bottom edges are excluded.
int countPixelsLike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (looksLike (image.getPixelAt (x, y), colour, 8))
                ++count;

    return count;
}

// Makes VST3 count as installed by placing the fixture as the bundle's version file. Call it
// before the screen is built, or the format will not start selected.
void installVst3Release (const FreshHome& home, const char* fixture)
{
    placePeFixture (fixture, home.home.getChildFile (".vst3").getChildFile (versionFilePath (PluginFormat::VST3)));
}

// Free fill of each row at 600 x 600, clear of its icon, texts and outline.
const juce::Point<int> rowFillPoint[] = { { 285, 195 }, { 567, 195 }, { 285, 267 } };
} // namespace

TEST (MainComponent, LaysOutEveryButtonInProportionToTheWidth)
{
    FreshHome home;
    MainComponent screen (home.model());

    struct Row
    {
        int width;
        juce::Rectangle<int> eula, manual, settings, install, selectAll, vst3, clap, aax, help;
    };

    // Bounds are units scaled and rounded. EULA is 4, 74, 16 and 4 units: at 600 a unit is 6
    // pixels, giving { 24, 444, 96, 24 }; at 128 it is 1.28, so 5.12, 94.72, 20.48 and 5.12 become
    // { 5, 95, 20, 5 }. At 750 MANUAL's top of 79 units is 592.5 and goes down to 592, while
    // SELECT_ALL's left of 77 units is 577.5 and goes up to 578.
    const Row rows[] = {
        { 600, { 24, 444, 96, 24 }, { 24, 474, 96, 24 }, { 228, 444, 96, 24 }, { 516, 441, 60, 60 }, { 462, 132, 114, 30 }, { 24, 180, 270, 60 }, { 306, 180, 270, 60 }, { 24, 252, 270, 60 }, { 24, 540, 552, 18 } },
        { 750, { 30, 555, 120, 30 }, { 30, 592, 120, 30 }, { 285, 555, 120, 30 }, { 645, 551, 75, 75 }, { 578, 165, 142, 38 }, { 30, 225, 338, 75 }, { 382, 225, 338, 75 }, { 30, 315, 338, 75 }, { 30, 675, 690, 22 } },
        { 128, { 5, 95, 20, 5 }, { 5, 101, 20, 5 }, { 49, 95, 20, 5 }, { 110, 94, 13, 13 }, { 99, 28, 24, 6 }, { 5, 38, 58, 13 }, { 65, 38, 58, 13 }, { 5, 54, 58, 13 }, { 5, 115, 118, 4 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.width);
        screen.setSize (row.width, row.width);

        EXPECT_FLOAT_EQ (screen.getUnit(), (float) row.width * 0.01f);
        EXPECT_EQ (screen.findButton ("EULA")->getBounds(), row.eula);
        EXPECT_EQ (screen.findButton ("MANUAL")->getBounds(), row.manual);
        EXPECT_EQ (screen.findButton ("SETTINGS")->getBounds(), row.settings);
        EXPECT_EQ (screen.findButton ("INSTALL")->getBounds(), row.install);
        EXPECT_EQ (screen.findButton ("SELECT_ALL")->getBounds(), row.selectAll);
        EXPECT_EQ (screen.findButton ("VST3")->getBounds(), row.vst3);
        EXPECT_EQ (screen.findButton ("CLAP")->getBounds(), row.clap);
        EXPECT_EQ (screen.findButton ("AAX")->getBounds(), row.aax);
        EXPECT_EQ (screen.getHelpLabel().getBounds(), row.help);
    }

    // Halves go to the even neighbour: WEBSITE's x at 750 is 157.5.
    screen.setSize (750, 750);
    EXPECT_EQ (screen.findButton ("WEBSITE")->getX(), 158);
}

TEST (MainComponent, TheHelpLineTakesTheThemeAndItsHeightFollowsTheUnit)
{
    FreshHome home;
    MainComponent screen (home.model());

    EXPECT_EQ (screen.getHelpLabel().getText(), "1.3.0");
    EXPECT_EQ (screen.getHelpLabel().findColour (juce::Label::textColourId), Palette::textMuted.withAlpha ((juce::uint8) 0x80));
    EXPECT_FLOAT_EQ (screen.getHelpLabel().getFont().getHeight(), 18.0f);

    screen.setSize (128, 128);
    // The height is three units: 18 pixels at 600, and 3 x 1.28 = 3.84 at 128.
    EXPECT_NEAR (screen.getHelpLabel().getFont().getHeight(), 3.84f, 1.0e-4f);
}

TEST (MainComponent, EveryFontResolvesToTheEmbeddedTypeface)
{
    FreshHome home;
    MainComponent screen (home.model());
    // Fetched once the screen exists; the cast then proves that the default in force is the custom
    // one.
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    auto* custom = dynamic_cast<CustomLookAndFeel*> (&lookAndFeel);
    ASSERT_NE (custom, nullptr);

    for (const auto& font : { juce::Font (20.0f, juce::Font::bold), juce::Font (12.0f, juce::Font::italic), juce::Font ("DejaVu Serif", 30.0f, juce::Font::plain) })
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (font), custom->regularTypeface);

    EXPECT_EQ (custom->regularTypeface->getName(), "Quillfen Rounded");
}

TEST (MainComponent, FormatsWhoseBundleExistsStartSelected)
{
    {
        FreshHome home;
        MainComponent screen (home.model());

        for (int i = 0; i < PluginFormat::count; ++i)
            EXPECT_FALSE (screen.getModel().isSelected (i));
    }

    FreshHome home;
    // An empty file is enough: existence alone selects the format, and create() makes the missing
    // folders on the way.
    home.home.getChildFile (".clap").getChildFile (bundlePath (PluginFormat::CLAP)).create();
    MainComponent screen (home.model());

    EXPECT_FALSE (screen.getModel().isSelected (PluginFormat::VST3));
    EXPECT_TRUE (screen.getModel().isSelected (PluginFormat::CLAP));
    EXPECT_FALSE (screen.getModel().isSelected (PluginFormat::AAX));
}

// The screen reaches the machine only through its model's setup: no home is needed.
TEST (MainComponent, StartsUpOnTheSetupItsModelIsGiven)
{
    TemporaryFolder root;
    auto setup = InstallerModel::getMachineSetup();
    // The machine's own setup is just the starting point: the settings file and each format's
    // folder are moved under the temporary root before the model sees them.
    setup.settingsFile = root["config/settings.txt"];

    for (int i = 0; i < PluginFormat::count; ++i)
        setup.defaultFolders[(size_t) i] = root["folders"].getChildFile (PluginFormat::get (i).formatName);

    makeBundleFile (setup.defaultFolders[PluginFormat::AAX], runTimeProductName(), PluginFormat::AAX).createDirectory();
    MainComponent screen (std::make_unique<InstallerModel> (setup));

    EXPECT_TRUE (setup.settingsFile.existsAsFile()) << "written before the buttons exist, at the setup's place";
    EXPECT_EQ (screen.getModel().getSettingsFile().getParentDirectory(), root["config"]);

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        EXPECT_EQ (screen.getModel().getFolder (i), setup.defaultFolders[(size_t) i]);
        EXPECT_EQ (screen.getModel().isSelected (i), i == PluginFormat::AAX) << PluginFormat::get (i).formatName;
    }
}

// With the user's folders pointed at a home it must not touch, the screen
// starts, installs and stores a chosen folder only where its setup says; a
// settings file written afresh names the setup's defaults, not the user's.
TEST (MainComponent, StartsInstallsAndStoresSettingsOnlyInItsSetupsPlaces)
{
    TemporaryFolder user;
    user["home"].createDirectory();
    user["home/notes.txt"].replaceWithText ("the user's own");
    user["config"].createDirectory();
    // Taken once the user's own file is in place and before the screen exists, so a difference at
    // the end is something that the run left behind.
    const auto before = listTree (user.get());
    const ScopedUserFolders pointedAtUser (user["home"], user["config"]);

    FreshHome home;
    const auto chosen = home.root["chosen"];
    chosen.createDirectory();
    {
        // The screen lives in a block of its own so that the checks below also cover what its
        // destruction writes or removes.
        MainComponent screen (home.model());
        ASSERT_TRUE (home.settingsFile().existsAsFile());

        screen.buttonClicked (screen.findButton ("VST3"));
        // Called directly, this returns with the pass finished, so its result can be read on the
        // next line; the INSTALL click would need waitForPass.
        screen.installSelectedFormats();
        ASSERT_TRUE (screen.getModel().getPassResult().succeeded());

        // With the file gone, saving one folder has to write a whole new file, which must take the
        // other formats' folders from the setup's defaults.
        home.settingsFile().deleteFile();
        screen.buttonClicked (screen.findButton ("SETTINGS"));
        auto* panel = dynamic_cast<panel_settings*> (screen.getOpenPanel());
        ASSERT_NE (panel, nullptr);
        panel->saveFolderSetting (PluginFormat::CLAP, chosen);
    }

    EXPECT_TRUE (makeBundleFile (home.defaultFolder (PluginFormat::VST3), runTimeProductName(), PluginFormat::VST3).isDirectory());

    const auto settings = juce::parseXML (home.settingsFile());
    ASSERT_NE (settings, nullptr);

    for (int i = 0; i < PluginFormat::count; ++i)
        EXPECT_EQ (settings->getStringAttribute (PluginFormat::get (i).settingsKey),
                   (i == PluginFormat::CLAP ? chosen : home.defaultFolder (i)).getFullPathName())
            << PluginFormat::get (i).formatName;

    // Only what is the machine's and not the installer's: the install locks,
    // shared with the maker's other installers, and the desktop settings
    // tool's cache that the framework's theme query leaves.
    const auto makerFolder = "config/" + productText (ProductInfo::makerFolderName) + "/";
    juce::StringArray after;

    for (const auto& path : listTree (user.get()))
    {
        // Lets through the maker's folder itself and the files in it that start with install- and
        // end with .lock. A settings file there would stay in the list and fail the comparison.
        const auto isLock = path == makerFolder || (path.startsWith (makerFolder + "install-") && path.endsWith (".lock"));

        if (! isLock && ! path.startsWith ("home/.cache/"))
            after.add (path);
    }

    EXPECT_EQ (after, before) << "the user's folders are left as they were";
}

TEST (MainComponent, ShutDownRemovesAStrayScriptFileButNeverAFolder)
{
    // This is the system's temporary folder, outside the fresh home, so the test has to remove
    // what it puts there.
    const auto script = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("script.sh");

    for (bool asFolder : { false, true })
    {
        FreshHome home;
        asFolder ? script.createDirectory() : script.create();
        {
            MainComponent screen (home.model());
        }
        EXPECT_EQ (script.exists(), asFolder);
        script.deleteRecursively();
    }
}

TEST (MainComponent, ClicksAreDispatchedByExactName)
{
    FreshHome home;
    MainComponent screen (home.model());
    // Has to exist before WEBSITE and MANUAL are clicked, as their addresses are read back from
    // its list.
    CapturedUrls urls;

    screen.buttonClicked (screen.findButton ("VST3"));
    EXPECT_TRUE (screen.getModel().isSelected (PluginFormat::VST3));
    screen.buttonClicked (screen.findButton ("VST3"));
    EXPECT_FALSE (screen.getModel().isSelected (PluginFormat::VST3));

    screen.buttonClicked (screen.findButton ("CLAP"));
    // CLAP is already selected here, so this also shows that SELECT_ALL sets each format and does
    // not toggle it.
    screen.buttonClicked (screen.findButton ("SELECT_ALL"));

    for (int i = 0; i < PluginFormat::count; ++i)
        EXPECT_TRUE (screen.getModel().isSelected (i));

    screen.buttonClicked (screen.findButton ("WEBSITE"));
    screen.buttonClicked (screen.findButton ("MANUAL"));
    EXPECT_EQ (urls.opened, juce::StringArray (productText (ProductInfo::productPageUrl), productText (ProductInfo::manualUrl)));

    for (const char* name : { "EULA", "SUPPORT", "SETTINGS", "CHANGES" })
        screen.buttonClicked (screen.findButton (name));

    EXPECT_NE (screen.getEulaPanel(), nullptr);
    EXPECT_NE (screen.getSupportPanel(), nullptr);
    EXPECT_NE (screen.getSettingsPanel(), nullptr);
    EXPECT_NE (screen.getChangelogPanel(), nullptr);

    // Names are compared exactly: another case or an unknown name does nothing.
    for (const char* name : { "vst3", "INSTALL ", "Select_All", "UNKNOWN" })
    {
        juce::TextButton stranger (name);
        stranger.setName (name);
        screen.buttonClicked (&stranger);
    }

    EXPECT_FALSE (screen.isInstallDone());
    EXPECT_EQ (urls.opened.size(), 2);
}

TEST (MainComponent, HoverHelpSaysWhatAClickWillDo)
{
    FreshHome home;
    // With VST3 in place its text speaks of an update; CLAP and AAX, with nothing installed, are
    // offered an install.
    installVst3Release (home, "version_4_2_0_0.dll");
    TestScreen screen (home.model());
    auto& help = screen.getHelpLabel();

    const std::pair<const char*, juce::String> texts[] = {
        { "EULA", "Click to read End-User License Agreement" },
        { "MANUAL", "Click to open product manual in your web browser" },
        { "WEBSITE", juce::String ("Click to open product page on the ") + productText (MakerInfo::makerName) + " website" },
        { "SUPPORT", "Email and Discord support" },
        { "SETTINGS", "Click to set the install folder for each format" },
        { "CHANGES", "Click to view release notes" },
        { "VST3", juce::String ("Select to update VST3 to ") + ProductInfo::productVersion }, // installed: existence alone decides, whatever its version
        { "CLAP", "Select to install CLAP" },
        { "AAX", "Select to install AAX" },
        { "INSTALL", "Click to install selected. Shift-click to uninstall selected" },
    };

    for (const auto& [name, text] : texts)
    {
        // Set before the call, because buttonStateChanged asks the screen whether the button is
        // hovered at that moment.
        screen.hovered = name;
        screen.buttonStateChanged (screen.findButton (name));
        EXPECT_EQ (help.getText(), text);
    }

    // Leaving EULA empties the line; SELECT ALL, which has no text, leaves it empty.
    screen.hovered = "EULA";
    screen.buttonStateChanged (screen.findButton ("EULA"));
    screen.hovered = "SELECT_ALL";
    // EULA is now reported as no longer hovered, which clears its text; SELECT_ALL's turn comes
    // after, as when the mouse moves from one button to the other.
    screen.buttonStateChanged (screen.findButton ("EULA"));
    screen.buttonStateChanged (screen.findButton ("SELECT_ALL"));
    EXPECT_EQ (help.getText(), "");
}

TEST (MainComponent, PaintsTheHeaderAndARowPerInstalledState)
{
    // The fixtures carry 4.2.0.0 (this release) and 4.1.0.0 (an older one).
    if (! isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data";

    FreshHome home;
    installVst3Release (home, "version_4_2_0_0.dll");
    // Gives the three rows three states: VST3 at this release, AAX at an older one and CLAP
    // missing. Their fills are expected in accentBlue, accentOrange and textMuted.
    placePeFixture ("version_4_1_0_0.dll", home.home.getChildFile (".aax").getChildFile (versionFilePath (PluginFormat::AAX)));
    TestScreen screen (home.model());
    EXPECT_TRUE (screen.getModel().isSelected (PluginFormat::VST3)); // installed formats start selected...
    screen.buttonClicked (screen.findButton ("VST3")); // ...until clicked
    screen.buttonClicked (screen.findButton ("CLAP")); // selected although not installed

    auto image = paintScreen (screen);

    // The right-hand rows end at 306 + 270 = 576, so x 590 lies in the margin beside them and
    // shows bare background.
    EXPECT_TRUE (looksLike (image.getPixelAt (590, 300), Palette::background));
    EXPECT_TRUE (looksLike (image.getPixelAt (300, 2), Palette::accentBlue));
    EXPECT_TRUE (looksLike (image.getPixelAt (591, 591), over (Palette::textMuted, 0.5f))); // a corner dot
    EXPECT_TRUE (looksLike (image.getPixelAt (597, 597), Palette::background));

    EXPECT_TRUE (looksLike (image.getPixelAt (rowFillPoint[0].x, rowFillPoint[0].y), over (Palette::accentBlue, 0.9f)));
    EXPECT_TRUE (looksLike (image.getPixelAt (rowFillPoint[1].x, rowFillPoint[1].y), over (Palette::textMuted, 0.35f)));
    EXPECT_TRUE (looksLike (image.getPixelAt (rowFillPoint[2].x, rowFillPoint[2].y), over (Palette::accentOrange, 0.9f)));

    // Selected rows (CLAP, AAX) have the yellow outline along their left edge; VST3 no longer.
    EXPECT_TRUE (looksLike (image.getPixelAt (306, 210), Palette::accentYellow, 30));
    // Each point is halfway down a row's left edge: CLAP's row runs from y 180 to 240, AAX's from
    // 252 to 312. A tolerance of 30 allows for the outline's blended edge.
    EXPECT_TRUE (looksLike (image.getPixelAt (24, 282), Palette::accentYellow, 30));
    EXPECT_FALSE (looksLike (image.getPixelAt (24, 210), Palette::accentYellow, 30));

    // Hover raises each row's fill.
    screen.hovered = "VST3";
    // Hover is read while painting, so the earlier image would still show the old fill.
    image = paintScreen (screen);
    EXPECT_TRUE (looksLike (image.getPixelAt (rowFillPoint[0].x, rowFillPoint[0].y), Palette::accentBlue));
    screen.hovered = "CLAP";
    image = paintScreen (screen);
    EXPECT_TRUE (looksLike (image.getPixelAt (rowFillPoint[1].x, rowFillPoint[1].y), over (Palette::textMuted, 0.5f)));
    screen.hovered = "AAX";
    image = paintScreen (screen);
    EXPECT_TRUE (looksLike (image.getPixelAt (rowFillPoint[2].x, rowFillPoint[2].y), Palette::accentOrange));
}

TEST (MainComponent, TheLogoIsDrawnWholeInItsPlaceAtEverySize)
{
    // The screen clips the logo to its place while drawing it: every pixel
    // there must be the logo's, drawn unclipped over the background.
    FreshHome home;
    TestScreen screen (home.model());

    // 311 and 1013 give units of 3.11 and 10.13 pixels, so the logo's place falls between pixels,
    // where a clip rounded the wrong way would cut an edge.
    for (const int size : { 311, 600, 1013 })
    {
        SCOPED_TRACE (size);
        screen.setSize (size, size);
        const auto image = paintScreen (screen);
        const auto u = screen.getUnit();
        const juce::Rectangle<float> place (4.0f * u, 2.5f * u, 26.7f * u, 3.7f * u);

        juce::Image expected (juce::Image::ARGB, size, size, true);
        {
            juce::Graphics g (expected);
            g.fillAll (Palette::background);
            auto logo = IconLoader::loadIcon (BinaryData::logo_quillfen_svg, (size_t) BinaryData::logo_quillfen_svgSize, Palette::textLight);
            logo->drawWithin (g, place, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
        }

        // Two pixels are added on each side so that ink outside the place is compared as well. At
        // 600 the area is 165 x 27 pixels.
        const auto area = place.getSmallestIntegerContainer().expanded (2);
        int differing = 0, inked = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                differing += image.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
                inked += expected.getPixelAt (x, y) != Palette::background ? 1 : 0;
            }

        EXPECT_EQ (differing, 0);
        // Two blank areas would also be equal, so more than an eighth of the area must hold ink:
        // over 556 pixels at 600.
        EXPECT_GT (inked, area.getWidth() * area.getHeight() / 8);
    }
}

TEST (MainComponent, HeaderWordStartsAt75UnitsAndEndsLeftOf96)
{
    FreshHome home;
    TestScreen screen (home.model());

    for (const int size : { 600, 900, 300 })
    {
        SCOPED_TRACE (size);
        screen.setSize (size, size);
        const auto image = paintScreen (screen);
        const auto u = (float) size / 100.0f;

        // The word's band: below the top bar, above the installer version under it.
        const auto top = (int) std::ceil (u) + 1;
        // At 600 the band runs from y 7 to 24: the bar's 6 rows and one spare are skipped above,
        // and 4.3 units are 25.8, cut to 25.
        const auto bottom = (int) (4.3f * u);
        // Starting values that fail the checks below if no ink is found: at 600, left would stay
        // 600, over the limit of 456, and right would stay -1.
        int left = size, right = -1;

        for (int y = top; y < bottom; ++y)
        {
            // Starts at 70 units, left of the word's place, so that a word beginning too early is
            // caught while the logo, far to the left, is not counted.
            for (int x = (int) (70.0f * u); x < size; ++x)
            {
                if (! looksLike (image.getPixelAt (x, y), Palette::background, 12))
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
            }
        }

        // At 600 the first ink must lie from x 450 to 456 and the last from 559 to 575.
        EXPECT_GE (left, (int) (75.0f * u));
        EXPECT_LE (left, (int) (76.0f * u));
        EXPECT_LT (right, (int) std::ceil (96.0f * u));
        EXPECT_GT (right, (int) (93.0f * u)); // condensed into the room, not shrunk
    }
}

TEST (MainComponent, VersionLineNamesThePlatformOfTheBuild)
{
    const auto os = juce::SystemStats::getOperatingSystemType();
    const auto expected = (os & juce::SystemStats::Windows) != 0  ? " for Windows"
                          : (os & juce::SystemStats::MacOSX) != 0 ? " for macOS"
                                                                  : " for Linux";
    EXPECT_STREQ (ProductInfo::platformSuffix, expected);

    // The screen's line below the title is that text, drawn as the screen draws it.
    FreshHome home;
    TestScreen screen (home.model());
    const auto image = paintScreen (screen);

    // Serves as the source of the embedded typeface for the reference drawing.
    CustomLookAndFeel lookAndFeel;
    juce::Image reference (juce::Image::ARGB, 600, 600, true);
    {
        juce::Graphics g (reference);
        g.fillAll (Palette::background);
        g.setFont (juce::Font (lookAndFeel.regularTypeface).withHeight (24.0f));
        g.setColour (Palette::textMuted.withAlpha (0.5f));
        // The rectangle ends at 48 + 72 = 120 and the text sits at its bottom edge, which is why
        // the comparison stops at row 119.
        g.drawText (juce::String ("Version ") + ProductInfo::productVersion + ProductInfo::platformSuffix,
                    juce::Rectangle<float> (24.0f, 48.0f, 600.0f, 72.0f),
                    juce::Justification::bottomLeft,
                    true);
    }

    // Rows 98 to 120 hold only the version line (the title's ink ends above).
    int differing = 0, inked = 0;

    for (int y = 98; y < 120; ++y)
    {
        for (int x = 0; x < 600; ++x)
        {
            differing += looksLike (image.getPixelAt (x, y), reference.getPixelAt (x, y), 8) ? 0 : 1;
            inked += looksLike (reference.getPixelAt (x, y), Palette::background, 8) ? 0 : 1;
        }
    }

    // Shows that the reference has text in these rows, since two empty bands would also match.
    EXPECT_GT (inked, 300);
    EXPECT_EQ (differing, 0);
}

TEST (MainComponent, ExtrasButtonsShowHoverAndPress)
{
    FreshHome home;
    TestScreen screen (home.model());
    const juce::Point<int> eulaEdge { 28, 447 }; // inside the box, clear of its word

    // Neither hovered nor pressed gives the half-strength fill. Hover raises it to 0.75, and a
    // press gives solid green and wins over the hover that is still set.
    EXPECT_TRUE (looksLike (paintScreen (screen).getPixelAt (eulaEdge.x, eulaEdge.y), over (Palette::textMuted, 0.5f)));
    screen.hovered = "EULA";
    EXPECT_TRUE (looksLike (paintScreen (screen).getPixelAt (eulaEdge.x, eulaEdge.y), over (Palette::textMuted, 0.75f)));
    screen.pressed = "EULA";
    EXPECT_TRUE (looksLike (paintScreen (screen).getPixelAt (eulaEdge.x, eulaEdge.y), Palette::accentGreen));
    screen.pressed = "SELECT_ALL";
    EXPECT_TRUE (looksLike (paintScreen (screen).getPixelAt (466, 135), Palette::accentGreen));
}

TEST (MainComponent, ShiftChangesOnlyTheWordUnderInstall)
{
    FreshHome home;
    TestScreen screen (home.model());
    const auto before = paintScreen (screen);
    const auto helpBefore = screen.getHelpLabel().getText();

    screen.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (screen.isUninstallMode());
    const auto after = paintScreen (screen);

    // Reaches past INSTALL's box, { 516, 441, 60, 60 }, at both sides and below, and starts 21
    // pixels under its top, so the upper part of the box must not change.
    const juce::Rectangle<int> wordArea { 500, 462, 92, 60 };
    int changedInside = 0;

    for (int y = 0; y < 600; ++y)
    {
        for (int x = 0; x < 600; ++x)
        {
            if (before.getPixelAt (x, y) == after.getPixelAt (x, y))
                continue;

            ASSERT_TRUE (wordArea.contains (x, y)) << x << ", " << y;
            ++changedInside;
        }
    }

    EXPECT_GT (changedInside, 50);
    EXPECT_EQ (screen.getHelpLabel().getText(), helpBefore);

    screen.modifierKeysChanged (juce::ModifierKeys());
    EXPECT_FALSE (screen.isUninstallMode());
}

TEST (MainComponent, AfterAPassTheRowsGiveWayToTheSuccessOrFailureState)
{
    const juce::Rectangle<int> iconArea { 96, 240, 408, 84 };

    {
        FreshHome home;
        TestScreen screen (home.model());
        screen.installSelectedFormats(); // nothing selected: still a success

        EXPECT_TRUE (screen.isInstallDone());
        EXPECT_FALSE (screen.findButton ("INSTALL")->isVisible());
        EXPECT_FALSE (screen.findButton ("VST3")->isVisible());
        EXPECT_FALSE (screen.findButton ("SELECT_ALL")->isVisible());
        EXPECT_TRUE (screen.findButton ("EULA")->isVisible());

        const auto image = paintScreen (screen);
        EXPECT_GT (countPixelsLike (image, iconArea, Palette::accentGreen), 500);
        EXPECT_EQ (countPixelsLike (image, iconArea, Palette::accentOrange), 0);
        // A point that was row fill now shows plain background, so the rows are not painted any
        // more.
        EXPECT_TRUE (looksLike (image.getPixelAt (rowFillPoint[0].x, rowFillPoint[0].y), Palette::background));
        EXPECT_GT (countPixelsLike (image, { 516, 441, 60, 60 }, over (Palette::textMuted, 0.5f)), 200); // INSTALL's box stays
    }

    FreshHome home;
    // A plain file under the folder's name keeps the AAX folder from being created, which makes
    // that format fail.
    home.home.getChildFile (".aax").replaceWithText ("a file where the AAX folder must be");
    TestScreen screen (home.model());
    screen.buttonClicked (screen.findButton ("AAX"));
    screen.buttonClicked (screen.findButton ("INSTALL"));
    // The click just starts the pass; its result and the failure icon are there to check once it
    // has ended.
    screen.waitForPass();

    EXPECT_EQ (screen.getModel().getPassResult().describeFailure(), "Could not install AAX");
    EXPECT_FALSE (screen.getModel().isSelected (PluginFormat::AAX));

    const auto image = paintScreen (screen);
    EXPECT_GT (countPixelsLike (image, iconArea, Palette::accentOrange), 500);
    EXPECT_EQ (countPixelsLike (image, iconArea, Palette::accentGreen), 0);
    EXPECT_GT (countPixelsLike (image, { 24, 192, 552, 36 }, Palette::textMuted), 20); // the line naming AAX
    EXPECT_TRUE (looksLike (image.getPixelAt (rowFillPoint[1].x, rowFillPoint[1].y), Palette::background));
}

TEST (MainComponent, FirstStartWritesTheSharedSettingsFileInTheConfigurationFolder)
{
    FreshHome home;
    {
        MainComponent screen (home.model());
        EXPECT_EQ (screen.getModel().getSettingsFile().getParentDirectory(), home.config.getChildFile (productText (ProductInfo::makerFolderName)));
    }

    // Read as raw text, so the attribute's name and its quoting are checked as they stand in the
    // file.
    const auto text = home.settingsFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("VST3_Path=\"" + home.home.getChildFile (".vst3").getFullPathName() + "\"")) << text;
}

// A pass seen under way: another installer holds the CLAP bundle, so the pass
// waits there with VST3 written. The screen says what it is doing where
// SUCCESS! will stand, and its controls do nothing until the pass ends.
TEST (MainComponent, DuringAPassTheScreenShowsItsProgressAndIgnoresItsControls)
{
    FreshHome home;
    TestScreen screen (home.model());
    // Optional, so that the lock can be let go in the middle of the test by reset().
    std::optional<FileLock> otherInstaller;
    otherInstaller.emplace (InstallEngine::getLockFile (screen.getBundleFile (PluginFormat::CLAP)), 0);
    // Without the lock held, the pass would not stop at CLAP and might end before the screen is
    // painted.
    ASSERT_EQ (otherInstaller->getState(), FileLock::State::held);

    screen.buttonClicked (screen.findButton ("SELECT_ALL"));
    screen.buttonClicked (screen.findButton ("INSTALL"));
    ASSERT_TRUE (screen.getModel().isPassRunning()) << "the click returns while the pass runs";

    // Formats are installed in the order VST3, CLAP, AAX. Once the VST3 bundle exists, the pass
    // can go no further than CLAP until the lock is released, so it is still under way when the
    // screen is painted.
    while (! screen.getBundleFile (PluginFormat::VST3).exists())
        juce::Thread::yield();

    const auto image = paintScreen (screen);
    EXPECT_FALSE (screen.isInstallDone());
    EXPECT_GT (countPixelsLike (image, { 24, 300, 552, 96 }, Palette::textLight), 200) << "INSTALLING";
    EXPECT_GT (countPixelsLike (image, { 24, 192, 552, 36 }, Palette::textMuted), 20) << "the format under way";
    EXPECT_TRUE (looksLike (image.getPixelAt (rowFillPoint[0].x, rowFillPoint[0].y), Palette::background)) << "the rows are gone";
    EXPECT_FALSE (screen.findButton ("INSTALL")->isVisible());

    screen.buttonClicked (screen.findButton ("EULA"));
    EXPECT_EQ (screen.getEulaPanel(), nullptr) << "the controls wait for the pass";

    // Has to come before waitForPass: the pass cannot get past CLAP while the lock is held.
    otherInstaller.reset();
    screen.waitForPass();
    EXPECT_EQ (screen.getModel().getPassResult().describeSuccess(), "Installed VST3, CLAP, AAX");
    EXPECT_GT (countPixelsLike (paintScreen (screen), { 96, 240, 408, 84 }, Palette::accentGreen), 500);
}

// Closing the window mid-pass: the close waits, the bundle under way (CLAP,
// held up by another installer) is finished whole, and AAX is never begun.
TEST (MainComponent, AClosedWindowFinishesTheBundleUnderWayAndBeginsNoOther)
{
    FreshHome home;
    TestScreen screen (home.model());
    // A real quit would stop this process's message loop for every later test.
    bool quitAsked = false;
    screen.quitApplication = [&quitAsked]
    { quitAsked = true; };
    EXPECT_FALSE (screen.deferQuitUntilPassEnds()) << "no pass: the window closes at once";

    std::optional<FileLock> otherInstaller;
    otherInstaller.emplace (InstallEngine::getLockFile (screen.getBundleFile (PluginFormat::CLAP)), 0);
    screen.buttonClicked (screen.findButton ("SELECT_ALL"));
    screen.buttonClicked (screen.findButton ("INSTALL"));

    // The close has to be asked for while CLAP is under way. Asked during VST3, it would end the
    // pass there and CLAP would not be written.
    while (screen.getPassFormat() != PluginFormat::CLAP)
        juce::Thread::yield();

    // True means that the quit is put off; from here on the pass may finish CLAP but must not
    // start AAX.
    EXPECT_TRUE (screen.deferQuitUntilPassEnds());
    otherInstaller.reset();
    screen.waitForPass();

    EXPECT_TRUE (quitAsked) << "the application quits once the pass has ended";
    EXPECT_FALSE (screen.getModel().isPassRunning());
    EXPECT_TRUE (screen.getBundleFile (PluginFormat::CLAP).existsAsFile());
    // A staging file left behind would mean that the bundle was not finished.
    EXPECT_FALSE (InstallEngine::getStagingPath (screen.getBundleFile (PluginFormat::CLAP)).exists());
    // Even the AAX folder is absent: the fresh home has none, and a begun install would have
    // created it.
    EXPECT_FALSE (screen.getBundleFile (PluginFormat::AAX).getParentDirectory().exists());
}
