/*
 * Tests the support, settings and changelog panels on their own, without the main screen. The
 * first half paints a panel into an image and judges its pixels: where ink begins, how much an
 * area holds, how near a colour is to the expected blend. The second half drives the settings
 * panel against a scripted folder dialog, pumping messages until the answer has arrived, then
 * checks the fields, the file and the recorded notifications. That dialog is one object shared by
 * the tests, so the fixture clears its log and its answer before each of them.
 */
#include "../TestSupport.h"
#include "BinaryData.h"
#include "RenderSupport.h"
#include "installer/core/PluginFormat.h"
#include "panels/panel_changelog.h"
#include "panels/panel_support.h"
#include "settings/SettingsFile.h"
#include "settings/panel_settings.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/Palette.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own one-message pump (its plug-in wrappers declare it the same way);
// the tests run their own loop, since modal loops are compiled out.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace RenderSupport;
using namespace TestSupport;

namespace
{
//==============================================================================
// Pixels.
juce::Image paintAt600 (juce::Component& panel)
{
    // Setting the bounds lays the panel out, so callers give it its unit first; 6.0 is a hundredth
    // of this size. paintEntireComponent draws the children as well, and its true argument ignores
    // the panel's own alpha.
    panel.setBounds (0, 0, 600, 600);
    juce::Image image (juce::Image::RGB, 600, 600, true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, true);
    return image;
}

int distance (juce::Colour a, juce::Colour b)
{
    // The largest difference in one channel, not a sum: (10, 20, 30) and (12, 20, 25) are 5 apart.
    // Alpha is left out.
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
}

juce::Colour over (juce::Colour base, juce::Colour colour, juce::uint8 alpha)
{
    // The alpha given replaces the colour's own before blending. With 0x80, a channel of 200 over
    // one of 20 comes to about 110.
    return base.overlaidWith (colour.withAlpha (alpha));
}

// The first column, from the left, in which some pixel of the area differs from the background.
int firstInkedColumn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Columns form the outer loop, so the first hit is the leftmost. The threshold of 40 passes
    // over faint antialiased edges. The result is in image coordinates, not relative to the area;
    // -1 means no ink and fails the position checks.
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (distance (image.getPixelAt (x, y), Palette::background) > 40)
                return x;

    return -1;
}

int countInked (const juce::Image& image, juce::Rectangle<int> area)
{
    // Uses the same threshold as firstInkedColumn. A count of 0 shows that an area stays empty,
    // while a lower limit such as 50 or 100 shows that text was drawn without fixing the shape of
    // its glyphs.
    int count = 0;

    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (distance (image.getPixelAt (x, y), Palette::background) > 40)
                ++count;

    return count;
}

juce::Colour darkest (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starting from white means that an empty area gives white. Among equally dark pixels the
    // first one found is kept.
    auto result = juce::Colours::white;

    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt (x, y).getBrightness() < result.getBrightness())
                result = image.getPixelAt (x, y);

    return result;
}

// Adds nothing to the shared look-and-feel fixture but a suite name for the pixel tests.
class PanelPainting : public WithCustomLookAndFeel
{
};

TEST_F (PanelPainting, SupportPanelHasNoTitleAndIdleButtonsAtHalfGrey)
{
    panel_support panel ({}, {});
    panel.setUnit (6.0f);
    const auto image = paintAt600 (panel);

    EXPECT_EQ (image.getPixelAt (5, 5), Palette::background);
    EXPECT_EQ (countInked (image, { 0, 0, 520, 50 }), 0) << "nothing above the DISCORD heading";

    // Headings: light text from x 60, vertically centred in (60, 42, 480, 60) and (60, 162, 480, 60).
    for (int top : { 42, 162 })
    {
        // Ink is expected one pixel right of the text's x of 60, with two pixels of play for the
        // glyph's edge.
        EXPECT_NEAR (firstInkedColumn (image, { 50, top, 500, 60 }), 61, 2) << top;
        EXPECT_EQ (countInked (image, { 50, top, 450, 8 }), 0) << "centred, not at the top: " << top;
    }

    const auto idle = over (Palette::background, Palette::textMuted, 0x80);

    for (auto button : { juce::Rectangle<int> (60, 90, 60, 60), juce::Rectangle<int> (60, 210, 60, 60) })
    {
        // Both points lie on the fill, 3 pixels in from the left edge, at mid-height and near the
        // corner. The corner pixel itself has to miss the fill, which it would not on a square
        // button.
        EXPECT_LE (distance (image.getPixelAt (button.getX() + 3, button.getCentreY()), idle), 2);
        EXPECT_LE (distance (image.getPixelAt (button.getX() + 3, button.getY() + 3), idle), 2);
        EXPECT_GT (distance (image.getPixelAt (button.getX(), button.getY()), idle), 20) << "corners are rounded";

        // The icon's black has become the icon ink; nothing is drawn black.
        const auto ink = darkest (image, button.reduced (12));
        // The ink was looked for in the middle 36 by 36 pixels of the button, so the background
        // showing at the rounded corners cannot be taken for it.
        EXPECT_LE (distance (ink, Palette::iconInk), 2);
    }

    // The texts beside the buttons begin at x 132, the about text and copyright at x 60.
    EXPECT_NEAR (firstInkedColumn (image, { 125, 90, 420, 60 }), 133, 3);
    EXPECT_NEAR (firstInkedColumn (image, { 125, 210, 420, 60 }), 133, 3);
    EXPECT_NEAR (firstInkedColumn (image, { 50, 390, 490, 60 }), 61, 3);
    EXPECT_GT (countInked (image, { 60, 510, 480, 19 }), 100) << "copyright above its baseline at 528";
    EXPECT_EQ (countInked (image, { 0, 536, 600, 64 }), 0);
}

TEST_F (PanelPainting, CloseControlIsAHalfStrengthRingWithAnX)
{
    panel_support panel ({}, {});
    panel.setUnit (6.0f);
    const auto image = paintAt600 (panel);

    // The ring: diameter 24 around (552, 33), 1.5 pixels thick; drawn at half strength while not hovered.
    const auto half = over (Palette::background, Palette::textMuted, 0x80);
    int brightest = 0;

    // Top, left, right and bottom of the ring. A diameter of 24 around (552, 33) covers pixels 540
    // to 563 and 21 to 44, so the right and bottom points are at the centre plus 11, the others at
    // the centre minus 12.
    for (auto point : { juce::Point<int> (552, 21), juce::Point<int> (540, 33), juce::Point<int> (563, 33), juce::Point<int> (552, 44) })
    {
        const auto pixel = image.getPixelAt (point.x, point.y);
        EXPECT_GT (distance (pixel, Palette::background), 25) << point.toString();
        brightest = juce::jmax (brightest, (int) pixel.getRed());
    }

    // Antialiasing may dim so thin a line, so half strength is only an upper limit here; the loop
    // above has set the lower one.
    EXPECT_LE (brightest, half.getRed() + 2);
    EXPECT_GT (countInked (image, { 545, 26, 14, 14 }), 0) << "the X";
    EXPECT_EQ (countInked (image, { 542, 32, 2, 2 }), 0) << "inside the ring, outside the X";
    EXPECT_EQ (countInked (image, { 528, 9, 10, 10 }), 0) << "the button itself draws nothing";
}

TEST_F (PanelPainting, TitlesStartAtFourUnitsOnTheirBaseline)
{
    panel_settings settings ({}, {}, {});
    settings.setUnit (6.0f);
    panel_changelog changelog ("# T\n- one", "Fernwick4");
    changelog.setUnit (6.0f);

    for (auto* panel : { static_cast<juce::Component*> (&settings), static_cast<juce::Component*> (&changelog) })
    {
        const auto image = paintAt600 (*panel);
        // Four units of 6 pixels put the title at x 24 and its first ink at about 25. The areas
        // stop at x 520, short of the close control.
        EXPECT_NEAR (firstInkedColumn (image, { 0, 0, 520, 60 }), 25, 2);
        EXPECT_GT (countInked (image, { 20, 18, 300, 18 }), 50) << "capitals above the baseline at 36";
        EXPECT_EQ (countInked (image, { 0, 37, 520, 20 }), 0) << "capitals have nothing below the baseline";
    }
}

TEST_F (PanelPainting, SettingsRowsFieldsAndExplanation)
{
    TemporaryFolder root;
    const auto file = root["TollvanderwickSettings.txt"];
    file.replaceWithText ("<Tollvanderwick_Settings VST3_Path=\"/a\" CLAP_Path=\"/b\" AAX_Path=\"/c\"/>");

    panel_settings panel (file, {}, {});
    panel.setUnit (6.0f);
    const auto image = paintAt600 (panel);

    const auto idle = over (Palette::background, Palette::textMuted, 0x80);

    // The rows begin 39 pixels apart, 6.5 units, and each is 30 high.
    for (int y : { 96, 135, 174 })
    {
        EXPECT_NEAR (firstInkedColumn (image, { 0, y, 130, 30 }), 25, 2) << "row label at x 24: " << y;
        // The BROWSE button starts at x 480, so 482 is on its fill, left of the word. In the
        // field, which runs from 132 to 467, x 450 lies beyond the short path, and y itself is the
        // top row, where the outline runs.
        EXPECT_LE (distance (image.getPixelAt (482, y + 15), idle), 2) << "BROWSE fill: " << y;
        EXPECT_LE (distance (darkest (image, { 500, y + 5, 56, 20 }), Palette::background), 8) << "dark BROWSE word: " << y;
        EXPECT_LE (distance (image.getPixelAt (450, y + 15), Palette::iconInk), 1) << "field body: " << y;
        EXPECT_LE (distance (image.getPixelAt (300, y), over (Palette::iconInk, Palette::textMuted, 0x4c)), 3) << "field outline: " << y;
    }

    // The explanation: three lines of 15 pixels from y 300.
    EXPECT_NEAR (firstInkedColumn (image, { 0, 300, 600, 48 }), 25, 2);
    EXPECT_GT (countInked (image, { 24, 330, 552, 15 }), 100) << "the third line";
    EXPECT_EQ (countInked (image, { 0, 350, 600, 250 }), 0);
    // The last row ends at y 204 and the explanation starts at 300, so the gap between them has to
    // stay empty.
    EXPECT_EQ (countInked (image, { 0, 205, 600, 90 }), 0);
}

TEST_F (PanelPainting, ChangelogShowsBulletsInTheIndentAndScrollsVertically)
{
    if (! TestSupport::isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data";

    const auto notes = juce::String::createStringFromData (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
    panel_changelog panel (notes, "Fernwick4");
    panel.setUnit (6.0f);
    const auto image = paintAt600 (panel);

    auto& viewport = panel.getViewport();
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (24, 72, 552, 480));
    EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible());
    EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());
    EXPECT_EQ (viewport.getViewedComponent(), &panel.getContent());
    // Laid out again for the width beside the scroll bar that its height brought.
    EXPECT_EQ (panel.getContent().getWidth(), viewport.getMaximumVisibleWidth());
    EXPECT_GT (panel.getContent().getHeight(), 480);

    const auto& layout = panel.getContent().getLayout();
    // Asserted, not just expected, because the lines below index into the layout.
    ASSERT_GT (layout.size(), 3u);
    ASSERT_EQ (layout[2].kind, LineKind::Bullet);

    // The bullet sign sits in the box (3, top, 18, 21) of the content, the text from x 24.
    const auto top = 72 + juce::roundToInt (layout[2].top);
    // Content positions are shifted by the viewport's corner, 24 across and 72 down, so the sign's
    // x of 3 is 27 in the image. This holds while the viewport is scrolled to the top.
    EXPECT_GT (countInked (image, { 24 + 3, top, 18, 21 }), 4);
    EXPECT_EQ (countInked (image, { 24, top, 3, 21 }), 0);
    EXPECT_NEAR (firstInkedColumn (image, { 24 + 21, top, 200, 21 }), 24 + 24 + 1, 2);

    // Laying out again with the bar already there has to reach the same width: the bar's share is
    // neither taken off twice nor given back.
    panel.resized();
    EXPECT_EQ (panel.getContent().getWidth(), viewport.getMaximumVisibleWidth());
    EXPECT_LT (viewport.getMaximumVisibleWidth(), 552);
}

TEST_F (PanelPainting, ChangelogTextNeverRunsUnderTheScrollBar)
{
    const auto notes = longReleaseNotes();
    ASSERT_TRUE (notes.isNotEmpty());

    for (const int size : { 128, 300, 600 })
    {
        SCOPED_TRACE (size);
        panel_changelog panel (notes, "Fernwick4");
        // The unit follows the size, so 128 pixels give 1.28 and lines are also broken at
        // fractional sizes.
        panel.setUnit ((float) size / 100.0f);
        panel.setBounds (0, 0, size, size);

        auto& viewport = panel.getViewport();
        auto& content = panel.getContent();
        // Without a visible bar there would be no strip beside besideBar to examine, and the last
        // check would pass on an empty area.
        ASSERT_TRUE (viewport.getVerticalScrollBar().isVisible());
        const auto besideBar = viewport.getMaximumVisibleWidth();
        ASSERT_LT (besideBar, viewport.getWidth());

        // All of the notes, top to bottom, on an image as wide as the whole
        // viewport: ink right of the width beside the bar would sit under it.
        juce::Image image (juce::Image::RGB, viewport.getWidth(), content.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (Palette::background);
        // Painting the content directly leaves the viewport out, so nothing is clipped to the
        // visible part and the bar itself adds no ink.
        content.paint (g);

        EXPECT_GT (countInked (image, { 0, 0, besideBar, content.getHeight() }), 100);
        EXPECT_EQ (countInked (image, { besideBar, 0, viewport.getWidth() - besideBar, content.getHeight() }), 0);
    }
}

TEST_F (PanelPainting, ChangelogTitleIsTheProductNameInCapitals)
{
    // The title's width tells "CHANGELOG - " alone from it with a name after it.
    const auto titleWidth = [] (const juce::String& name)
    {
        panel_changelog panel ("# T", name);
        panel.setUnit (6.0f);
        const auto image = paintAt600 (panel);

        // Looks leftwards one column at a time, so the first ink met is the right end of the
        // title. Starting at 520 keeps the close control out; 0 means that no ink was found.
        for (int x = 520; x > 0; --x)
            if (countInked (image, { x, 12, 1, 30 }) > 0)
                return x;

        return 0;
    };

    // An empty name gives the end of the fixed part, and a real one has to reach at least 100
    // pixels further.
    EXPECT_GT (titleWidth ("fernwick4"), titleWidth ({}) + 100);
    EXPECT_EQ (titleWidth ("fernwick4"), titleWidth ("FERNWICK4"));
}

// A name of any length stays in the title's box, which ends a unit before the
// close control: condensed, then cut with an ellipsis, at every window size.
TEST_F (PanelPainting, ChangelogTitleOfALongNameStaysClearOfTheCloseControl)
{
    const auto paintAt = [] (int size, const juce::String& name)
    {
        panel_changelog panel ("# T", name);
        // Unlike paintAt600, this scales the unit with the size, so the same layout is checked at
        // 3, 6 and 9 pixels a unit.
        panel.setUnit ((float) size / 100.0f);
        panel.setBounds (0, 0, size, size);
        juce::Image image (juce::Image::RGB, size, size, true);
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
        return image;
    };

    const juce::String names[] = { "Quux Synth Pro", "Quux Synth Professional Edition", "Quux Synth Professional Edition Extended Plus Deluxe" };

    for (const auto size : { 300, 600, 900 })
    {
        const auto u = (float) size / 100.0f;
        // The image without a name is the base of the comparison. The fixed part of the title and
        // the close control look the same in both images and drop out, which leaves the ink of the
        // name.
        const auto bare = paintAt (size, {});

        for (const auto& name : names)
        {
            SCOPED_TRACE (juce::String (size) + " px, " + name);
            const auto image = paintAt (size, name);
            int rightmost = -1;

            // Where the title's ink differs from a title without a name.
            for (int y = 0; y < juce::roundToInt (10.0f * u); ++y)
                for (int x = 0; x < size; ++x)
                    if (distance (image.getPixelAt (x, y), bare.getPixelAt (x, y)) > 40)
                        rightmost = juce::jmax (rightmost, x);

            // The limits are in units. At 300 pixels the last ink must lie between 120 and 261, at
            // 900 between 360 and 783. If no name is drawn, rightmost stays at -1 and fails here.
            EXPECT_GT (rightmost, juce::roundToInt (40.0f * u)) << "the name is drawn";
            EXPECT_LT (rightmost, juce::roundToInt (87.0f * u)) << "ink at or under the close control";
        }
    }
}

//==============================================================================
// The folder dialog: JUCE's Linux chooser runs "zenity" from PATH. A stand-in
// records its arguments and working folder, waits a little, and prints the
// folder the test chose (nothing: cancelled).
class FakeFolderDialog
{
public:
    // Built on the first call and kept until the program ends, so the script is written and PATH
    // extended just once.
    static FakeFolderDialog& get()
    {
        static FakeFolderDialog dialog;
        return dialog;
    }

    // The script reads this file only after its wait, so the answer can still be changed while a
    // dialog is running.
    void choose (const juce::File& chosen) { choiceFile.replaceWithText (chosen.getFullPathName()); }
    void cancel() { choiceFile.replaceWithText ({}); }

    /** The working folder and then each argument, one a line; empty until a dialog ran. */
    juce::StringArray lastRun() const
    {
        // A log that does not exist loads as an empty string and gives no lines, which is how the
        // tests see that no dialog has run yet.
        juce::StringArray lines;
        lines.addLines (logFile.loadFileAsString().trimEnd());
        return lines;
    }

    // Needed before waiting for a second dialog in the same test; the log of the first would end
    // that wait at once.
    void forget() { logFile.deleteFile(); }

private:
    FakeFolderDialog()
    {
        const auto script = folder.getChildFile ("zenity");
        // The log is written before the wait and the answer printed after it, so a test that sees
        // the log has up to 0.4 seconds in which the dialog is still open. The last argument asks
        // for plain line feeds: with carriage returns the first line would name a shell that does
        // not exist.
        script.replaceWithText ("#!/bin/sh\n"
                                "{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '"
                                    + logFile.getFullPathName() + "'\n"
                                                                  "sleep 0.4\n"
                                                                  "cat '"
                                    + choiceFile.getFullPathName() + "'\n",
                                false,
                                false,
                                "\n");
        script.setExecutePermission (true);
        const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
        // In front of the old PATH, so that this zenity is found before an installed one. The
        // setting holds for the rest of the process.
        setenv ("PATH", (folder.getFullPathName() + ":" + path).toRawUTF8(), 1);
        cancel();
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fake-dialog") };
    juce::File logFile { folder.getChildFile ("log.txt") };
    juce::File choiceFile { folder.getChildFile ("choice.txt") };
    // Here for its initialiser, which creates the folder before the constructor's body writes the
    // script into it. Members are initialised in the order declared, so folder has to stay first.
    bool created = folder.createDirectory().wasOk();
};

/** Runs the message loop until the condition holds or the time is up. */
bool pumpUntil (std::function<bool()> condition, int milliseconds = 5000)
{
    // Without a condition this pumps for the whole time and returns false; tests use that to give
    // an unwanted effect the chance to show. Otherwise the condition is tested before each message
    // and once more at the end, in case the last message met it.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (condition != nullptr && condition())
            return true;

        // Handles at most one message a pass and sleeps only when none is waiting, so a busy queue
        // is worked off without delay.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    }

    return condition != nullptr && condition();
}

// Gives each test its own temporary root, a settings path whose parent folder does not exist yet,
// and a list of what the panel reported. Panels have to go before the fixture does, because their
// callback writes to its list; as locals of the test bodies they do.
class SettingsPanel : public ::testing::Test
{
protected:
    SettingsPanel()
    {
        FakeFolderDialog::get().forget();
        FakeFolderDialog::get().cancel();
    }

    void writeSettings (const juce::String& text) { file.replaceWithText (text); }

    std::unique_ptr<panel_settings> makePanel()
    {
        auto panel = std::make_unique<panel_settings> (file, defaults, [this] (const juce::String& key, const juce::String& path)
                                                       { calls.add (key + "=" + path); });
        // The same unit and size as in the pixel tests, so positions can be given in pixels: a
        // field's x of 132 is 22 units.
        panel->setUnit (6.0f);
        panel->setBounds (0, 0, 600, 600);
        return panel;
    }

    // Calls the handler directly, so the folder dialog is already held by the panel when this
    // returns, though its process may not have logged anything yet.
    static void click (panel_settings& panel, const char* name) { panel.buttonClicked (&findButton (panel, name)); }

    // Gives null where the file is missing or is not well-formed XML, so tests assert on it before
    // reading attributes.
    std::unique_ptr<juce::XmlElement> readBack() const { return juce::parseXML (file); }

    // Declared first because the initialisers of file and defaults use it.
    TemporaryFolder root;
    juce::File file = root["Quillfen/TollvanderwickSettings.txt"];
    SettingsFile::Folders defaults { root["default vst3"], root["default clap"], root["default aax"] };
    juce::StringArray calls;
};

TEST_F (SettingsPanel, FieldsShowTheFileAsItStands)
{
    file.getParentDirectory().createDirectory();
    writeSettings ("<Tollvanderwick_Settings VST3_Path=\"C:/Program Files/Common Files/VST3\" AAX_Path=\"relative/aax\"/>");

    const auto panel = makePanel();

    EXPECT_EQ (panel->getPathEditor (0).getText(), "C:/Program Files/Common Files/VST3");
    // The key is missing from the file. The field stays empty although the panel was given a
    // default for it, and the relative path below is shown unchanged.
    EXPECT_EQ (panel->getPathEditor (1).getText(), "");
    EXPECT_EQ (panel->getPathEditor (2).getText(), "relative/aax");

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (panel->getPathEditor (i).isReadOnly());
        EXPECT_EQ (panel->getPathEditor (i).getBounds(), juce::Rectangle<int> (132, 96 + 39 * i, 336, 30));
        EXPECT_EQ (findButton (*panel, ("BROWSE" + juce::String (i)).toRawUTF8()).getBounds(), juce::Rectangle<int> (480, 96 + 39 * i, 96, 30));
    }

    // Showing what is stored does not count as a change, so nothing is reported.
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (SettingsPanel, MissingOrBrokenFileGivesEmptyFields)
{
    // First no file at all, then one whose open tag is never closed. The second has a readable
    // VST3_Path, yet its field must be empty too: a broken file is not used in part.
    for (const char* text : { static_cast<const char*> (nullptr), "<Tollvanderwick_Settings VST3_Path=\"/a\"><open></Tollvanderwick_Settings>" })
    {
        file.deleteFile();

        if (text != nullptr)
        {
            file.getParentDirectory().createDirectory();
            writeSettings (text);
        }

        const auto panel = makePanel();

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (panel->getPathEditor (i).getText(), "");
    }
}

// Where no file is left, the one written afresh names the panel's own
// defaults beside the chosen folder, never the machine's.
TEST_F (SettingsPanel, AFileWrittenAfreshNamesTheGivenDefaultsInTheOtherKeys)
{
    const auto chosen = root["chosen"];
    chosen.createDirectory();
    file.deleteFile();

    const auto panel = makePanel();
    panel->saveFolderSetting (PluginFormat::CLAP, chosen);

    const auto element = readBack();
    ASSERT_NE (element, nullptr);

    // Walks the formats by index, so a default written under the wrong key shows. Only the CLAP
    // key may hold the chosen folder.
    for (int i = 0; i < PluginFormat::count; ++i)
        EXPECT_EQ (element->getStringAttribute (PluginFormat::get (i).settingsKey),
                   (i == PluginFormat::CLAP ? chosen : defaults[(size_t) i]).getFullPathName())
            << PluginFormat::get (i).formatName;
}

TEST_F (SettingsPanel, DialogIsAFolderChooserTitledForItsRowStartingAtTheShownFolder)
{
    const auto shown = root["shown/AAX"];
    shown.createDirectory();
    file.getParentDirectory().createDirectory();
    // The VST3 row names a folder that was never created, the AAX row one that exists, which gives
    // the two starting points compared below.
    writeSettings ("<Tollvanderwick_Settings VST3_Path=\"" + root["gone"].getFullPathName() + "\" AAX_Path=\"" + shown.getFullPathName() + "\"/>");
    const auto panel = makePanel();

    click (*panel, "BROWSE2");
    ASSERT_NE (panel->getFolderDialog(), nullptr);
    ASSERT_TRUE (pumpUntil ([]
                            { return FakeFolderDialog::get().lastRun().size() > 0; }));
    auto run = FakeFolderDialog::get().lastRun();
    // The script logs its working folder first, so this line tells where the chooser was started.
    EXPECT_EQ (run[0], shown.getFullPathName());
    EXPECT_TRUE (run.contains ("--title=Choose the AAX install folder"));
    EXPECT_TRUE (run.contains ("--directory"));
    EXPECT_FALSE (run.joinIntoString (" ").contains ("--file-filter"));

    // A field naming a folder that has gone gives no starting folder: the dialog opens at home.
    FakeFolderDialog::get().forget();
    click (*panel, "BROWSE0");
    ASSERT_TRUE (pumpUntil ([]
                            { return FakeFolderDialog::get().lastRun().size() > 0; }));
    run = FakeFolderDialog::get().lastRun();
    EXPECT_EQ (run[0], juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());
    EXPECT_TRUE (run.contains ("--title=Choose the VST3 install folder"));

    // Lets the second dialog finish, for up to a second, so that it is not still running when the
    // next test starts. The result does not matter, so it is not checked.
    pumpUntil ([&]
               { return panel->getFolderDialog() == nullptr; },
               1000);
}

TEST_F (SettingsPanel, CancellingChangesNothing)
{
    file.getParentDirectory().createDirectory();
    writeSettings ("<Tollvanderwick_Settings VST3_Path=\"/a\" CLAP_Path=\"/b\" AAX_Path=\"/c\"/>");
    const auto before = file.loadFileAsString();
    const auto panel = makePanel();

    FakeFolderDialog::get().cancel();
    click (*panel, "BROWSE1");
    ASSERT_TRUE (pumpUntil ([]
                            { return FakeFolderDialog::get().lastRun().size() > 0; }));
    // The empty answer is printed 0.4 seconds after the log was seen at the latest, so 600
    // milliseconds leave time to handle it.
    pumpUntil ({}, 600);

    // An empty File is what JUCE's chooser gives when cancelled; passing it directly tests that
    // answer without depending on the dialog.
    panel->saveFolderSetting (1, juce::File());

    EXPECT_EQ (panel->getPathEditor (1).getText(), "/b");
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (SettingsPanel, OnlyAnExistingFolderFromTheDialogIsStored)
{
    file.getParentDirectory().createDirectory();
    writeSettings ("<Tollvanderwick_Settings VST3_Path=\"/a\" CLAP_Path=\"/b\" AAX_Path=\"/c\"/>");
    const auto before = file.loadFileAsString();
    // This path exists but is no directory, so a check for existence alone would let it through.
    root["a file"].replaceWithText ("not a folder");

    // The answer is a function so that it can be set in its own round, just before the click; the
    // three cases share one answer file.
    struct Case
    {
        const char* what;
        std::function<void()> answer;
    };

    const Case cases[] = {
        { "cancelled", []
          { FakeFolderDialog::get().cancel(); } },
        { "a folder that does not exist", [this]
          { FakeFolderDialog::get().choose (root["missing/folder"]); } },
        { "a file", [this]
          { FakeFolderDialog::get().choose (root["a file"]); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto panel = makePanel();
        FakeFolderDialog::get().forget();
        c.answer();
        click (*panel, "BROWSE1");
        // Waits for both, so the time below is counted from a dialog that is known to be open.
        ASSERT_TRUE (pumpUntil ([&]
                                { return panel->getFolderDialog() != nullptr && FakeFolderDialog::get().lastRun().size() > 0; }));
        pumpUntil ({}, 700); // the dialog answers after 0.4 s

        EXPECT_EQ (panel->getPathEditor (1).getText(), "/b");
        EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_TRUE (calls.isEmpty());
    }
}

TEST_F (SettingsPanel, ChoosingTheShownFolderStillRewritesAndNotifies)
{
    const auto shown = root["vst3"];
    shown.createDirectory();
    file.getParentDirectory().createDirectory();
    // Not in the form this program writes, so a rewrite shows.
    writeSettings ("<Tollvanderwick_Settings VST3_Path=\"" + shown.getFullPathName() + "\" CLAP_Path=\"/b\" AAX_Path=\"/c\"/>");
    const auto panel = makePanel();

    FakeFolderDialog::get().choose (shown);
    click (*panel, "BROWSE0");
    // The condition is tested between messages, so the handler that made the call has finished
    // before the field and the file are checked.
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! calls.isEmpty(); }));

    EXPECT_EQ (calls, juce::StringArray ("VST3_Path=" + shown.getFullPathName()));
    EXPECT_EQ (panel->getPathEditor (0).getText(), shown.getFullPathName());
    // The text written above has no XML declaration, so finding one proves the rewrite even though
    // the path is the same.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml"));

    const auto element = readBack();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("VST3_Path"), shown.getFullPathName());
    EXPECT_EQ (element->getStringAttribute ("CLAP_Path"), "/b");
}

TEST_F (SettingsPanel, FileWithoutTheKeyGetsItAppendedLastWithEverythingElseInPlace)
{
    file.getParentDirectory().createDirectory();
    // The first attribute's name ends in a colon and has to survive as "Important_Note:". The
    // &amp; is read as a plain & and has to be escaped again on writing, or the file could not be
    // read back.
    writeSettings ("<?xml version=\"1.0\"?>\n<Tollvanderwick_Settings Important_Note:=\"keep me\" VST3_Path=\"C:/v\" "
                   "Other_Installer=\"x &amp; y\" AAX_Path=\"/aax\"/>\n");
    const auto panel = makePanel();
    EXPECT_EQ (panel->getPathEditor (1).getText(), "");

    const auto chosen = root["clap here"];
    chosen.createDirectory();
    panel->saveFolderSetting (1, chosen);

    const auto element = readBack();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "Tollvanderwick_Settings");

    const std::pair<const char*, juce::String> expected[] = {
        { "Important_Note:", "keep me" },
        { "VST3_Path", "C:/v" },
        { "Other_Installer", "x & y" },
        { "AAX_Path", "/aax" },
        { "CLAP_Path", chosen.getFullPathName() },
    };

    // Four attributes were there and one is added. The count is asserted before indexing, and
    // comparing by index checks the order too: CLAP_Path comes last, though its row is the middle
    // one.
    ASSERT_EQ (element->getNumAttributes(), 5);

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (element->getAttributeName (i), expected[i].first);
        EXPECT_EQ (element->getAttributeValue (i), expected[i].second);
    }

    EXPECT_EQ (calls, juce::StringArray ("CLAP_Path=" + chosen.getFullPathName()));
}

TEST_F (SettingsPanel, UnreadableFileIsLeftAloneButTheScreenIsStillTold)
{
    file.getParentDirectory().createDirectory();
    writeSettings ("<Tollvanderwick_Settings VST3_Path=\"/a\"><open></Tollvanderwick_Settings>");
    const auto before = file.loadFileAsString();
    const auto panel = makePanel();

    root["aax"].createDirectory();
    panel->saveFolderSetting (2, root["aax"]);

    // Three outcomes are kept apart here: the text on disk stays as it was, while the field shows
    // the new folder and the callback still reports it.
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (panel->getPathEditor (2).getText(), root["aax"].getFullPathName());
    EXPECT_EQ (calls, juce::StringArray ("AAX_Path=" + root["aax"].getFullPathName()));
}

TEST_F (SettingsPanel, DeletingThePanelDropsItsOpenDialog)
{
    file.getParentDirectory().createDirectory();
    writeSettings ("<Tollvanderwick_Settings VST3_Path=\"/a\" CLAP_Path=\"/b\" AAX_Path=\"/c\"/>");
    const auto before = file.loadFileAsString();

    FakeFolderDialog::get().choose (root["never"]);
    auto panel = makePanel();
    click (*panel, "BROWSE1");
    ASSERT_TRUE (pumpUntil ([]
                            { return FakeFolderDialog::get().lastRun().size() > 0; }))
        << "the dialog ran";
    // Deletes the panel while the script is still waiting, so the answer would come when there is
    // no panel left to take it.
    panel.reset();

    // Longer than the script's wait, so a late answer would arrive within it and show in the
    // checks below.
    pumpUntil ({}, 1000);

    EXPECT_TRUE (calls.isEmpty());
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (SettingsPanel, ANewDialogReplacesTheOpenOne)
{
    file.getParentDirectory().createDirectory();
    writeSettings ("<Tollvanderwick_Settings VST3_Path=\"/a\" CLAP_Path=\"/b\" AAX_Path=\"/c\"/>");
    const auto panel = makePanel();
    root["first"].createDirectory();
    root["second"].createDirectory();

    FakeFolderDialog::get().choose (root["first"]);
    click (*panel, "BROWSE1");
    ASSERT_TRUE (pumpUntil ([]
                            { return FakeFolderDialog::get().lastRun().size() > 0; }));
    // Changed while the first dialog may still be waiting, so that one could print the second
    // folder as well. The path alone therefore does not tell the two apart.
    FakeFolderDialog::get().choose (root["second"]);
    click (*panel, "BROWSE2");

    pumpUntil ({}, 1000);

    // The key does: the first dialog would report CLAP_Path, the second reports AAX_Path.
    // Comparing the whole list also rules out a second call.
    EXPECT_EQ (calls, juce::StringArray ("AAX_Path=" + root["second"].getFullPathName()));
    EXPECT_EQ (panel->getPathEditor (1).getText(), "/b");
}
} // namespace
