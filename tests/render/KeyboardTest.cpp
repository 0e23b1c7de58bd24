#include "../TestSupport.h"
#include "BinaryData.h"
#include "installer/MainComponent.h"
#include "panels/ChangelogParser.h"
#include "panels/LicenceText.h"
#include "platform/Announcer.h"
#include "platform/UrlLauncher.h"
#include "theme/FocusRing.h"
#include "theme/Palette.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
// A window without a display: JUCE gives keyboard focus only to components
// on the desktop, so the screen goes into a host whose peer is this stand-in.
// Keys and clicks then go through JUCE's own handling, from the peer down.
class HeadlessPeer : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& c, int peerStyle) : ComponentPeer (c, peerStyle) {}

    void* getNativeHandle() const override { return (void*) this; } // JUCE makes accessibility handlers only for windows with a handle
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    // Nothing moves on a display: the stored rectangle is what getBounds, contains and the two
    // coordinate conversions work from.
    void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using ComponentPeer::globalToLocal;
    using ComponentPeer::localToGlobal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    // The point is relative to the window, so the origin is dropped before the test. For a 600 by
    // 600 window, (599, 599) is inside and (600, 600) is not, wherever the window stands.
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    // True tells JUCE that the window took the change in place. On false JUCE replaces the peer
    // with a new one, and the fixture's stored pointer would dangle.
    bool setAlwaysOnTop (bool) override { return true; }
    void toFront (bool) override {}
    void toBehind (ComponentPeer*) override {}
    // JUCE completes a focus change only when the peer says that its window has the focus. With
    // false here, grabKeyboardFocus would leave no component focused and the key tests would have
    // no target.
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

class Host : public juce::Component
{
public:
    // JUCE calls this from addToDesktop and then owns the peer, deleting it when the host leaves
    // the desktop.
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new HeadlessPeer (*this, styleFlags); }
};

// The screen with its mouse look pinned to idle, as in the painting tests.
class TestScreen : public MainComponent
{
public:
    using MainComponent::MainComponent;

protected:
    // A click leaves JUCE's mouse at the place clicked. With this and isButtonPressed fixed at
    // false, images from before and after a click can be compared for the ring alone.
    bool isButtonHovered (const juce::Button&) const override { return false; }
    bool isButtonPressed (const juce::Button&) const override { return false; }
};

// Paints the screen with its children at one pixel per layout unit, so layout coordinates can be
// used directly as pixel coordinates. The image takes the screen's current size, so the screen
// must have its bounds first.
juce::Image paintScreen (MainComponent& screen)
{
    juce::Image image (juce::Image::ARGB, screen.getWidth(), screen.getHeight(), true);
    juce::Graphics g (image);
    screen.paintEntireComponent (g, false);
    return image;
}

// Counts pixels that differ at all, leaving out two areas where a change is expected. The default
// rectangles are empty and contain no point, so without them the whole image is compared. The
// loops follow the size of the first image: pixels a larger second image has beyond that are not
// looked at.
int countDifferences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> outside = {}, juce::Rectangle<int> alsoOutside = {})
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! outside.contains (x, y) && ! alsoOutside.contains (x, y) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;

    return count;
}

// Counts pixels whose red, green and blue each lie within 7 of the wanted colour, which lets
// slightly blended pixels count. A channel of 200 matches 193 to 207. Alpha is not compared.
int countPixelsLike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto p = image.getPixelAt (x, y); std::abs (p.getRed() - colour.getRed()) < 8 && std::abs (p.getGreen() - colour.getGreen()) < 8 && std::abs (p.getBlue() - colour.getBlue()) < 8)
                ++count;

    return count;
}

// A screen in a focused window: the screen holds the focus, as at start.
class Keyboard : public ::testing::Test
{
protected:
    // The size is set before the host goes on the desktop, and the peer exists only after that, so
    // the order of the first four calls matters.
    void SetUp() override
    {
        host.setSize (600, 600);
        host.addToDesktop (0);
        host.setVisible (true);
        peer = host.getPeer();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a null peer.
        ASSERT_NE (peer, nullptr);
        // The handler captures the fixture itself, so TearDown has to take it out again before the
        // fixture is destroyed.
        Announcer::setHandler ([this] (const juce::String& text)
                               { announced.add (text); });
        UrlLauncher::setHandler ([] (const juce::URL&) {});
    }

    // Undoes what outlives a fixture: JUCE's static modifier state, the host's place on the
    // desktop, and the two handlers.
    void TearDown() override
    {
        // A test may end with Shift held, as the uninstall test does. This state is static in
        // JUCE, so it would otherwise carry over into the next test.
        juce::ModifierKeys::currentModifiers = {};
        // The screen goes while its host and peer still exist; its destructor takes it out of the
        // host.
        screen.reset();
        // This deletes the peer, so the stored pointer must not be used from here on.
        host.removeFromDesktop();
        Announcer::setHandler (nullptr);
        UrlLauncher::setHandler (nullptr);
    }

    // May be called several times in one test. Each call builds a new screen and destroys the one
    // before, which leaves the host by itself; pointers taken from the earlier screen, its buttons
    // or panels are then invalid. Files installed in the home folder stay, and so do the recorded
    // announcements.
    void showScreen()
    {
        screen = std::make_unique<TestScreen> (home.model());
        host.addAndMakeVisible (*screen);
        screen->setBounds (host.getLocalBounds());
        // Comes last because JUCE gives focus only to a component that is showing in a window,
        // which needs the parent to be set first.
        screen->grabKeyboardFocus();
    }

    // Sends the key to the peer, which offers it to the focused component and then to its parents,
    // and moves the focus itself for an unused Tab. The modifiers travel in the KeyPress alone;
    // JUCE's current modifier state is not changed, so a test that needs Shift held down calls
    // holdShift as well.
    void press (int keyCode, juce::ModifierKeys modifiers = {})
    {
        peer->handleKeyPress (juce::KeyPress (keyCode, modifiers, 0));
    }

    void tab (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            press (juce::KeyPress::tabKey);
    }

    // Changes the state first and reports it second: components told of the change are handed the
    // current modifiers, so in the other order they would get the old ones.
    void holdShift (bool down)
    {
        juce::ModifierKeys::currentModifiers = down ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        peer->handleModifierKeysChange();
    }

    // Sends a press and a release at the same point, in window coordinates. The screen fills the
    // host from its top left corner, so these are the screen's coordinates too.
    void click (juce::Point<int> where)
    {
        const auto pos = where.toFloat();
        const auto time = juce::Time::getCurrentTime().toMilliseconds();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, time);
        // JUCE works out the release from the change of buttons: left down in the event before,
        // none in this one. The later time keeps the two events in order.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, {}, 0.0f, 0.0f, time + 10);
    }

    static juce::String focusedName()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == nullptr ? "<none>" : focused->getName().isNotEmpty() ? focused->getName()
                                                                               : focused->getTitle();
    }

    // Declared first, so it is built before the other members and destroyed after them. Tests
    // write fixtures into its folder before showScreen asks it for a model.
    FreshHome home;
    Host host;
    // Owned by the host, valid from SetUp until TearDown takes the host off the desktop.
    juce::ComponentPeer* peer = nullptr;
    // Null until showScreen is called.
    std::unique_ptr<TestScreen> screen;
    // Texts in the order they were announced. A test that runs several passes clears the list
    // between them.
    juce::StringArray announced;
};
} // namespace

// The two cases share one screen and depend on their order: the forward walk takes twelve presses
// for eleven controls and ends on VST3, which is where the backward walk has to start.
TEST_F (Keyboard, TabWalksTheControlsInReadingOrderAndWraps)
{
    showScreen();
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), screen.get());

    const juce::StringArray order { "VST3", "CLAP", "AAX", "SELECT_ALL", "INSTALL", "EULA", "WEBSITE", "SETTINGS", "MANUAL", "SUPPORT", "CHANGES" };

    struct Case
    {
        const char* what;
        bool backwards;
        juce::StringArray expected;
    };

    // Going back from VST3 wraps at once, so the expected list is the reading order reversed,
    // starting with CHANGES and ending with VST3. The extra CHANGES added in the case below shows
    // the second wrap.
    juce::StringArray backwards (order);
    std::reverse (backwards.begin(), backwards.end());

    const Case cases[] = {
        { "forwards from the screen, wrapping to VST3", false, [&]
          { auto a = order; a.add ("VST3"); return a; }() },
        { "backwards from VST3, wrapping to CHANGES", true, [&]
          { auto a = backwards; a.add ("CHANGES"); return a; }() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray visited;

        for (int i = 0; i < c.expected.size(); ++i)
        {
            press (juce::KeyPress::tabKey, c.backwards ? juce::ModifierKeys::shiftModifier : 0);
            visited.add (focusedName());
        }

        EXPECT_EQ (visited.joinIntoString (", "), c.expected.joinIntoString (", "));
    }

    // In the end state only the extras remain.
    screen->installSelectedFormats();
    juce::StringArray visited;

    // Six controls remain, so the seventh press shows that the walk wraps to EULA and does not
    // stop at a removed button.
    for (int i = 0; i < 7; ++i)
    {
        tab();
        visited.add (focusedName());
    }

    EXPECT_EQ (visited.joinIntoString (", "), "EULA, WEBSITE, SETTINGS, MANUAL, SUPPORT, CHANGES, EULA");
}

// The screen itself is not one of the eleven controls, so going backwards from it is a case of its
// own: it must lead to the end of the order, as a wrap from VST3 does.
TEST_F (Keyboard, ShiftTabFromTheScreenReachesTheLastControl)
{
    showScreen();
    press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (focusedName(), "CHANGES");
}

// One walk through the screen, so the tab counts build on each other: VST3, then three on to
// SELECT_ALL, then two on, past INSTALL, to EULA. Space selects VST3 and Return takes the
// selection back, which shows that both keys act as the same toggle.
TEST_F (Keyboard, SpaceAndReturnDoWhatAClickDoes)
{
    showScreen();
    tab(); // VST3

    press (juce::KeyPress::spaceKey);
    EXPECT_TRUE (screen->getModel().isSelected (PluginFormat::VST3));
    press (juce::KeyPress::returnKey);
    EXPECT_FALSE (screen->getModel().isSelected (PluginFormat::VST3));

    tab (3); // SELECT ALL
    press (juce::KeyPress::spaceKey);

    for (int i = 0; i < PluginFormat::count; ++i)
        EXPECT_TRUE (screen->getModel().isSelected (i));

    tab (2); // EULA
    ASSERT_EQ (focusedName(), "EULA");
    press (juce::KeyPress::returnKey);
    ASSERT_NE (screen->getEulaPanel(), nullptr);
    EXPECT_TRUE (screen->getEulaPanel()->isParentOf (juce::Component::getCurrentlyFocusedComponent()));
    EXPECT_EQ (focusedName(), "LICENSE AGREEMENT"); // the text, first in the panel

    // Escape from inside the text box still closes, and EULA has the focus again.
    press (juce::KeyPress::escapeKey);
    // Closing takes the panel out of its parent but keeps the object, so the getter still returns
    // it and the missing parent is the sign that it closed.
    EXPECT_EQ (screen->getEulaPanel()->getParentComponent(), nullptr);
    EXPECT_EQ (focusedName(), "EULA");
}

TEST_F (Keyboard, ShiftReturnOnInstallUninstallsAsShiftClickDoes)
{
    // Must exist before showScreen: the installed bundle is what makes CLAP selected at start, and
    // so what the uninstall acts on.
    const auto clap = home.home.getChildFile (".clap").getChildFile (bundlePath (PluginFormat::CLAP));
    clap.create();
    showScreen();
    ASSERT_TRUE (screen->getModel().isSelected (PluginFormat::CLAP));

    // Five steps from the screen: VST3, CLAP, AAX, SELECT_ALL, INSTALL.
    tab (5);
    ASSERT_EQ (focusedName(), "INSTALL");
    // Shift is given twice: held here, which turns the screen to uninstall mode, and again as a
    // modifier of the Return key below.
    holdShift (true);
    EXPECT_TRUE (screen->isUninstallMode());
    press (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier);
    // The pass is not taken to be finished when the key press returns, so the results are read
    // after this wait. Tests that call installSelectedFormats directly read them at once.
    screen->waitForPass();

    EXPECT_TRUE (screen->isInstallDone());
    EXPECT_FALSE (clap.exists());
    EXPECT_EQ (screen->getModel().getPassResult().describeSuccess(), "Removed CLAP");
    // Compares the whole list, so a second announcement of the same pass would fail the test too.
    EXPECT_EQ (announced, juce::StringArray ("Removed CLAP"));

    // INSTALL went with the rows; the screen holds the focus, and Tab reaches the extras.
    tab();
    EXPECT_EQ (focusedName(), "EULA");
}

TEST_F (Keyboard, TheRingShowsOnlyAfterAKeyAndGoesWithTheNextClick)
{
    showScreen();
    // The reference image: the screen holds the focus, but no key has been pressed yet.
    const auto untouched = paintScreen (*screen);

    // Equal images show that having the focus does not by itself change what is painted.
    TestScreen unfocused (home.model()); // never in a window: the mouse user's screen
    EXPECT_EQ (countDifferences (untouched, paintScreen (unfocused)), 0);

    tab(); // VST3 at (24, 180, 270, 60)
    const auto ringed = paintScreen (*screen);
    const juce::Rectangle<int> vst3 { 24, 180, 270, 60 };
    // The ring lies outside the button, so the area grows by 7 pixels on each side, to (17, 173,
    // 284, 74).
    const auto ringArea = vst3.expanded (7);

    // The help line, (4u, 90u, 92u, 3u), shows the focused control's help: nothing else changes.
    const juce::Rectangle<int> helpLine { 24, 540, 552, 18 };
    // The screen is 600 pixels wide and its unit is 6, so (4u, 90u, 92u, 3u) becomes (24, 540,
    // 552, 18).
    EXPECT_EQ (countDifferences (untouched, ringed, ringArea, helpLine), 0);
    // The strip covers rows 174 to 177, just above the button's top at 180. An unbroken line one
    // pixel high gives 250 matches, so more than 240 asks for an edge across nearly the whole
    // strip.
    EXPECT_GT (countPixelsLike (ringed, { 30, 174, 250, 4 }, Palette::textLight), 240); // the top edge, in light
    EXPECT_GT (countPixelsLike (ringed, { 30, 243, 250, 4 }, Palette::textLight), 240); // the bottom edge
    // Covers rows 174 to 176, one row fewer than the check for the light colour, so yellow is
    // ruled out for the outer rows and row 177 is left open.
    EXPECT_EQ (countPixelsLike (ringed, { 30, 174, 250, 3 }, Palette::accentYellow), 0);

    // A click on the background hides it; the screen is as the mouse user knows it.
    click ({ 300, 380 });
    // The help line is left out because it does differ: it showed the version at start, and the
    // click on the background has emptied it.
    EXPECT_EQ (countDifferences (untouched, paintScreen (*screen), helpLine), 0);

    // A click on a control moves the focus there without a ring; the next key
    // brings the ring back, on the control that has the focus.
    click ({ 400, 210 }); // CLAP
    EXPECT_TRUE (screen->getModel().isSelected (PluginFormat::CLAP));
    // The same rows as for VST3's top edge, moved right to the strip above CLAP.
    EXPECT_EQ (countPixelsLike (paintScreen (*screen), { 312, 174, 250, 4 }, Palette::textLight), 0);

    // Tab reaches AAX only if the click moved the focus to CLAP; from VST3 it would have reached
    // CLAP.
    tab();
    const auto onAax = paintScreen (*screen);
    EXPECT_GT (countPixelsLike (onAax, { 30, 246, 250, 4 }, Palette::textLight), 240);
    // Needed as well as the check before it: row 246 also belongs to the strip under VST3, so this
    // one shows that VST3's ring has gone.
    EXPECT_EQ (countPixelsLike (onAax, { 30, 174, 250, 4 }, Palette::textLight), 0);
}

// Each case opens one panel on a new screen, walks one step past its last control to show the
// wrap, and closes it with Escape. The tab counts are the buttons' places in the screen's order,
// EULA sixth and CHANGES eleventh.
TEST_F (Keyboard, PanelsKeepTheFocusAndEscapeReturnsIt)
{
    // Built from the product name at run time, so the test does not depend on one product's name.
    const auto changelogTitle = "CHANGELOG - " + runTimeProductName().toUpperCase();

    struct Case
    {
        const char* button;
        int tabsFromScreen;
        juce::StringArray tabOrder; // from the first control on, wrapping
    };

    const Case cases[] = {
        { "EULA", 6, { "LICENSE AGREEMENT", "X", "LICENSE AGREEMENT" } },
        { "SETTINGS", 8, { "VST3 folder", "BROWSE0", "CLAP folder", "BROWSE1", "AAX folder", "BROWSE2", "X", "VST3 folder" } },
        { "SUPPORT", 10, { "DISCORD", "MAIL", "X", "DISCORD" } },
        { "CHANGES", 11, { changelogTitle, "X", changelogTitle } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        showScreen();
        tab (c.tabsFromScreen);
        ASSERT_EQ (focusedName(), c.button);
        press (juce::KeyPress::spaceKey);

        // The first name is read before any Tab, because a panel opened from the keyboard must
        // focus its first control at once. The loop below therefore starts at 1.
        juce::StringArray visited { focusedName() };

        for (int i = 1; i < c.tabOrder.size(); ++i)
        {
            tab();
            visited.add (focusedName());
        }

        EXPECT_EQ (visited.joinIntoString (", "), c.tabOrder.joinIntoString (", "));

        press (juce::KeyPress::escapeKey);
        EXPECT_EQ (focusedName(), c.button);
        EXPECT_EQ (screen->getNumChildComponents(), 12); // the eleven buttons and the help line: the panel has gone
    }
}

// The counterpart of opening by key: after a click the panel itself takes the focus, and the first
// Tab then enters its first control.
TEST_F (Keyboard, APanelOpenedByTheMouseHoldsTheFocusItselfUntilTab)
{
    showScreen();
    click ({ 60, 456 }); // EULA
    auto* panel = screen->getEulaPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), panel);
    // The argument true counts children too, so no part of the editor may hold the focus.
    EXPECT_FALSE (panel->getEditor().hasKeyboardFocus (true)); // no caret for the mouse user

    tab();
    EXPECT_EQ (focusedName(), "LICENSE AGREEMENT");

    click ({ 552, 33 }); // X
    // The pointer is still good after the close, since the panel is detached and not deleted.
    EXPECT_EQ (panel->getParentComponent(), nullptr);
    EXPECT_EQ (focusedName(), "EULA");
}

TEST_F (Keyboard, ReleaseNotesScrollWithTheArrowAndPageKeys)
{
    showScreen();
    tab (11);
    press (juce::KeyPress::returnKey);
    ASSERT_NE (screen->getChangelogPanel(), nullptr);
    EXPECT_TRUE (screen->getChangelogPanel()->getContent().hasKeyboardFocus (false)); // the notes, which pass the keys to the view
    press (juce::KeyPress::escapeKey);

    // This build's notes may fit without scrolling, so notes that need it
    // open the same way, on the screen as CHANGES opens them.
    panel_changelog panel (longReleaseNotes(), runTimeProductName());
    // The screen does not own this panel. It is a local, destroyed at the end of the test body and
    // so before TearDown destroys the screen, and its destructor takes it out of the parent.
    screen->addAndMakeVisible (panel);
    panel.setUnit (6.0f);
    panel.setBounds (screen->getLocalBounds());
    panel.setAlwaysOnTop (true);
    panel.takeFocus (*screen->findButton ("CHANGES"));
    ASSERT_TRUE (panel.getContent().hasKeyboardFocus (false));
    auto& viewport = panel.getViewport();
    ASSERT_EQ (viewport.getViewPositionY(), 0);

    // The keys move the scroll bar, which moves the view on the next message.
    auto& bar = viewport.getVerticalScrollBar();
    // The furthest start position is the end of the range less the visible part: with 1000 units
    // of notes and 400 visible, it is 600. The checks read the bar and not the view, because no
    // message is delivered between the key presses.
    const auto bottom = bar.getMaximumRangeLimit() - bar.getCurrentRangeSize();
    ASSERT_TRUE (bar.isVisible());

    press (juce::KeyPress::downKey);
    const auto afterDown = bar.getCurrentRangeStart();
    EXPECT_GT (afterDown, 0.0);

    // Compared with the position after the arrow key and not with zero, so a Page Down that did
    // nothing would fail.
    press (juce::KeyPress::pageDownKey);
    EXPECT_GT (bar.getCurrentRangeStart(), afterDown);

    press (juce::KeyPress::endKey);
    EXPECT_DOUBLE_EQ (bar.getCurrentRangeStart(), bottom);

    press (juce::KeyPress::pageUpKey);
    EXPECT_LT (bar.getCurrentRangeStart(), bottom);

    press (juce::KeyPress::homeKey);
    EXPECT_DOUBLE_EQ (bar.getCurrentRangeStart(), 0.0);
}

// Covers three things about a screen under an open panel: focus given to the screen lands in the
// panel, Tab cannot leave the panel, and the covered buttons neither act nor appear to a reader.
TEST_F (Keyboard, FocusGivenToTheScreenUnderAPanelGoesIntoThePanel)
{
    showScreen();
    tab();
    press (juce::KeyPress::spaceKey); // VST3 selected, as INSTALL would install it
    // Seven steps from VST3: CLAP, AAX, SELECT_ALL, INSTALL, EULA, WEBSITE, SETTINGS.
    tab (7);
    ASSERT_EQ (focusedName(), "SETTINGS");
    press (juce::KeyPress::returnKey);
    auto* panel = screen->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    // Moves off the first control on purpose. Landing on "VST3 folder" below then shows that the
    // focus was placed anew and not merely left where it was.
    tab();
    ASSERT_EQ (focusedName(), "BROWSE0");

    // The window focused again with nothing remembered, as after a dialog of
    // another program: the framework gives the focus to the screen.
    juce::Component::unfocusAllComponents();
    peer->handleFocusGain();
    EXPECT_TRUE (panel->isParentOf (juce::Component::getCurrentlyFocusedComponent())) << focusedName();
    EXPECT_EQ (focusedName(), "VST3 folder"); // the panel's first control

    // Nothing the panel covers can be reached: Tab stays in the panel, a
    // reader finds none of the screen's buttons, and their actions do nothing.
    juce::StringArray visited;

    // The panel has seven controls and the walk starts on the first, so the seventh press comes
    // back to it and the eighth goes on to BROWSE0.
    for (int i = 0; i < 8; ++i)
    {
        tab();
        visited.add (focusedName());
    }

    EXPECT_EQ (visited.joinIntoString (", "), "BROWSE0, CLAP folder, BROWSE1, AAX folder, BROWSE2, X, VST3 folder, BROWSE0");

    for (const char* name : { "VST3", "INSTALL", "EULA", "CHANGES" })
    {
        SCOPED_TRACE (name);
        auto* button = dynamic_cast<HitTarget::Button*> (screen->findButton (name));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getAccessibilityHandler(), nullptr);
        EXPECT_FALSE (button->isEnabled());
        // Runs the button's action directly, without a key or a mouse event. The two checks after
        // the loop show that neither a pass nor the EULA panel came of it.
        button->clickNow();
    }

    EXPECT_FALSE (screen->isInstallDone());
    EXPECT_EQ (screen->getEulaPanel(), nullptr);

    for (auto* child : screen->getAccessibilityHandler()->getChildren())
        EXPECT_EQ (&child->getComponent(), panel);

    // Closed, the panel gives everything back.
    press (juce::KeyPress::escapeKey);
    EXPECT_EQ (focusedName(), "SETTINGS");
    EXPECT_TRUE (screen->findButton ("INSTALL")->isEnabled());
    EXPECT_NE (screen->findButton ("INSTALL")->getAccessibilityHandler(), nullptr);
    EXPECT_EQ (screen->getAccessibilityHandler()->getChildren().size(), 11u);
}

// The steps run in order on one screen, and each starts from the focus the step before has left:
// four tabs from VST3 reach INSTALL, one more reaches EULA.
TEST_F (Keyboard, FocusFromTheKeyboardShowsTheHelpAsHoverDoes)
{
    showScreen();
    auto& line = screen->getHelpLabel();
    const auto atStart = line.getText();

    struct Step
    {
        const char* what;
        std::function<void()> act;
        juce::String expected;
    };

    // The expected texts are worked out here, before any step runs, while the actions run later in
    // the loop.
    const Step steps[] = {
        { "Tab to VST3", [&]
          { tab(); },
          screen->getHelpText ("VST3") },
        { "Tab to INSTALL names Shift+Return", [&]
          { tab (4); },
          "Click or Return to install selected. Shift-click or Shift+Return to uninstall selected" },
        { "Tab to EULA", [&]
          { tab(); },
          "Click to read End-User License Agreement" },
        { "a click on the background clears it, as leaving a button does", [&]
          { click ({ 300, 380 }); },
          "" },
    };

    EXPECT_EQ (atStart, ProductInfo::installerVersion);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.act();
        EXPECT_EQ (line.getText(), step.expected);
    }
}

// The click lands on the panel's content and not on the screen's background, so hiding the ring
// has to work for clicks that children receive.
TEST_F (Keyboard, AClickOnTheReleaseNotesHidesTheRing)
{
    showScreen();
    tab (11);
    press (juce::KeyPress::returnKey);
    auto* panel = screen->getChangelogPanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->getContent().hasKeyboardFocus (false));
    ASSERT_TRUE (FocusRing::isKeyboardInUse());

    click ({ 300, 300 }); // on the notes
    EXPECT_FALSE (FocusRing::isKeyboardInUse());
    press (juce::KeyPress::escapeKey);
}

//==============================================================================
namespace
{
// Every control the keyboard reaches in a container, with its handler.
std::vector<std::pair<juce::Component*, juce::AccessibilityHandler*>> focusableControls (juce::Component& container)
{
    std::vector<std::pair<juce::Component*, juce::AccessibilityHandler*>> result;

    // The traverser is a temporary and is gone once the loop starts, but the list it returns is a
    // copy that the loop keeps alive. A control without a handler goes in with a null pointer, so
    // that the caller can report it.
    for (auto* c : container.createKeyboardFocusTraverser()->getAllComponents (&container))
        result.emplace_back (c, c->getAccessibilityHandler());

    return result;
}

// Checks what a reader needs from each control: a title, a known role, and a way to press it or to
// read it. A missing handler ends this helper at once, as the later checks use it, but the calling
// test carries on.
void expectEveryControlTellsAReader (juce::Component& container)
{
    for (auto [control, handler] : focusableControls (container))
    {
        ASSERT_NE (handler, nullptr) << control->getName();
        SCOPED_TRACE (handler->getTitle());
        EXPECT_TRUE (handler->getTitle().isNotEmpty()) << control->getName();
        EXPECT_FALSE (handler->isIgnored());

        const auto role = handler->getRole();
        EXPECT_NE (role, juce::AccessibilityRole::unspecified);

        if (role == juce::AccessibilityRole::button || role == juce::AccessibilityRole::toggleButton)
            EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press));
        else // the texts: read through a text or a value
            EXPECT_TRUE (handler->getTextInterface() != nullptr || handler->getValueInterface() != nullptr);
    }
}
} // namespace

TEST_F (Keyboard, EveryControlTellsAScreenReaderWhatItIsAndDoes)
{
    // Placed before the screen is built, so that the VST3 row starts out selected and its
    // description carries the fixture's version, v4.2.0.0.
    placePeFixture ("version_4_2_0_0.dll", home.home.getChildFile (".vst3").getChildFile (versionFilePath (PluginFormat::VST3)));
    showScreen();
    expectEveryControlTellsAReader (*screen);

    struct Expected
    {
        const char* name;
        juce::AccessibilityRole role;
        const char* title;
        const char* description;
    };

    const Expected rows[] = {
        { "VST3", juce::AccessibilityRole::toggleButton, "VST3", "v4.2.0.0 INSTALLED" },
        { "CLAP", juce::AccessibilityRole::toggleButton, "CLAP", "NOT INSTALLED" },
        { "AAX", juce::AccessibilityRole::toggleButton, "AAX", "NOT INSTALLED" },
        { "SELECT_ALL", juce::AccessibilityRole::button, "SELECT ALL", "" },
        { "INSTALL", juce::AccessibilityRole::button, "INSTALL", "" },
        { "EULA", juce::AccessibilityRole::button, "EULA", "" },
        { "CHANGES", juce::AccessibilityRole::button, "CHANGES", "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* handler = screen->findButton (row.name)->getAccessibilityHandler();
        EXPECT_EQ (handler->getRole(), row.role);
        EXPECT_EQ (handler->getTitle(), juce::String (row.title));
        EXPECT_EQ (handler->getDescription(), juce::String (row.description));
        EXPECT_EQ (handler->getHelp(), screen->getFocusHelpText (row.name)); // the hover help, keys named
    }

    EXPECT_EQ (screen->findButton ("EULA")->getAccessibilityHandler()->getHelp(), "Click to read End-User License Agreement");

    // The rows' checked state is the selection, and their toggle action flips it.
    auto* vst3 = screen->findButton ("VST3")->getAccessibilityHandler();
    EXPECT_TRUE (vst3->getCurrentState().isCheckable());
    EXPECT_TRUE (vst3->getCurrentState().isChecked()); // installed, so selected at start
    vst3->getActions().invoke (juce::AccessibilityActionType::toggle);
    EXPECT_FALSE (screen->getModel().isSelected (PluginFormat::VST3));
    EXPECT_FALSE (vst3->getCurrentState().isChecked());
    // VST3 was just switched off, so this leaves all three formats selected, which the loop below
    // relies on.
    screen->findButton ("SELECT_ALL")->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_TRUE (vst3->getCurrentState().isChecked());

    // The selection is the framework's toggle state too, whose changes it tells a reader.
    for (int i = 0; i < PluginFormat::count; ++i)
        EXPECT_TRUE (screen->findButton (PluginFormat::get (i).formatName)->getToggleState());

    // The accessibility actions above left the focus on the screen, so one Tab reaches VST3. Space
    // then switches it off and Return on again.
    press (juce::KeyPress::tabKey);
    press (juce::KeyPress::spaceKey);
    EXPECT_FALSE (screen->findButton ("VST3")->getToggleState());
    EXPECT_EQ (vst3->getValueInterface()->getCurrentValueAsString(), "Off");
    press (juce::KeyPress::returnKey);
    EXPECT_TRUE (screen->findButton ("VST3")->getToggleState());

    // INSTALL's title follows Shift, as its word does, and each change is told.
    juce::StringArray told;
    // The handler holds a reference to the local list, so it is removed below, before the list
    // goes out of scope. Pressing and releasing Shift must give exactly two title changes and no
    // other event.
    Announcer::setChangeHandler ([&] (juce::Component& c, juce::AccessibilityEvent e)
                                 { told.add (c.getName() + (e == juce::AccessibilityEvent::titleChanged ? " title" : " other")); });
    holdShift (true);
    EXPECT_EQ (screen->findButton ("INSTALL")->getAccessibilityHandler()->getTitle(), "UNINSTALL");
    holdShift (false);
    EXPECT_EQ (screen->findButton ("INSTALL")->getAccessibilityHandler()->getTitle(), "INSTALL");
    Announcer::setChangeHandler (nullptr);
    EXPECT_EQ (told.joinIntoString (", "), "INSTALL title, INSTALL title");

    // The help line only repeats the help, so the reader skips it.
    EXPECT_TRUE (screen->getHelpLabel().getAccessibilityHandler() == nullptr || screen->getHelpLabel().getAccessibilityHandler()->isIgnored());

    // Each panel: its controls, the close control titled "Close", its texts readable.
    for (const char* button : { "EULA", "SUPPORT", "SETTINGS", "CHANGES" })
    {
        SCOPED_TRACE (button);
        ASSERT_NE (screen->findButton (button)->getAccessibilityHandler(), nullptr);
        screen->findButton (button)->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
        auto* panel = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (panel, nullptr);
        // The focus may be on the panel itself or on a control inside it, so the panel is taken
        // directly or looked up among the parents.
        auto* overlay = dynamic_cast<OverlayPanel*> (panel) != nullptr ? panel : panel->findParentComponentOfClass<OverlayPanel>();
        ASSERT_NE (overlay, nullptr);

        expectEveryControlTellsAReader (*overlay);
        EXPECT_TRUE (overlay->getTitle().isNotEmpty());

        bool closeFound = false;

        for (auto [control, handler] : focusableControls (*overlay))
            closeFound = closeFound || (control->getName() == "X" && handler->getTitle() == "Close");

        EXPECT_TRUE (closeFound);

        // The texts, while the panel is open (a closed one is in no window).
        if (auto* settings = dynamic_cast<panel_settings*> (overlay))
        {
            auto* field = settings->getPathEditor (1).getAccessibilityHandler();
            ASSERT_NE (field, nullptr);
            EXPECT_EQ (field->getTitle(), "CLAP folder");
            ASSERT_NE (field->getTextInterface(), nullptr);
            EXPECT_EQ (field->getTextInterface()->getAllText(), settings->getPathEditor (1).getText());
        }
        else if (auto* changelog = dynamic_cast<panel_changelog*> (overlay))
        {
            auto* notes = changelog->getContent().getAccessibilityHandler();
            ASSERT_NE (notes, nullptr);
            ASSERT_NE (notes->getValueInterface(), nullptr);
            const auto text = notes->getValueInterface()->getCurrentValueAsString();

            // All of this build's notes: a line for each of their lines, their words without the markup.
            std::vector<ChangelogLine> parsed;
            parseChangelogText (juce::String::createStringFromData (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize), parsed);
            int lines = 0, words = 0;

            for (const auto& line : parsed)
            {
                if (line.kind != LineKind::Spacer)
                {
                    ++lines;
                    // Despite the name this adds up characters, not words: "**Fix** it" counts as
                    // 6. Underscores inside words are dropped too, so the sum is a lower bound,
                    // which is why the length is compared with "at least".
                    words += line.text.removeCharacters ("*_`").length();
                }
            }

            EXPECT_GT (lines, 1);
            EXPECT_EQ (juce::StringArray::fromLines (text).size(), lines);
            EXPECT_GE (text.length(), words);
            EXPECT_FALSE (text.contains ("**")); // read as text, not as its markup
        }
        else if (auto* support = dynamic_cast<panel_support*> (overlay))
        {
            EXPECT_TRUE (support->getAccessibilityHandler()->getDescription().contains ("cross-platform"));
        }
        else if (auto* eula = dynamic_cast<panel_eula*> (overlay))
        {
            ASSERT_NE (eula->getEditor().getAccessibilityHandler()->getTextInterface(), nullptr);
            // Counts characters after decoding the UTF-8 text. The byte count would be too high if
            // the licence holds any character outside ASCII.
            EXPECT_EQ (eula->getEditor().getAccessibilityHandler()->getTextInterface()->getTotalNumCharacters(), juce::String::fromUTF8 (LicenceText::text).length()); // the whole licence
        }

        // The panel must close before the next round: while one is open, the screen's buttons have
        // no accessibility handler, and the check at the top of the loop would fail.
        press (juce::KeyPress::escapeKey);
    }
}

TEST_F (Keyboard, APassAnnouncesWhatTheResultLineSays)
{
    struct Case
    {
        const char* what;
        std::function<void (TestScreen&)> select;
        const char* line;
    };

    // The order matters: nothing is installed yet in the first case, so its screen starts with an
    // empty selection. The second case installs files that stay in the home folder.
    const Case cases[] = {
        { "nothing selected", [] (TestScreen&) {}, "Nothing was selected" },
        { "two formats", [] (TestScreen& s)
          {
        s.buttonClicked (s.findButton ("VST3"));
        s.buttonClicked (s.findButton ("CLAP"));
         },
          "Installed VST3, CLAP" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Announcements pile up over the whole test, so the list is emptied to compare one pass
        // alone.
        announced.clear();
        showScreen();
        c.select (*screen);
        screen->installSelectedFormats();

        EXPECT_EQ (screen->getModel().getPassResult().describeSuccess(), c.line);
        EXPECT_EQ (announced, juce::StringArray (c.line));
        EXPECT_EQ (screen->getAccessibilityHandler()->getDescription(), juce::String (c.line));

        // The line under SUCCESS!: muted text in (4u, 32u, 92u, 6u), and only there.
        const auto image = paintScreen (*screen);
        // With a unit of 6, (4u, 32u, 92u, 6u) is (24, 192, 552, 36). The low bound of 20 pixels
        // asks only that text is there, whatever its words or font.
        EXPECT_GT (countPixelsLike (image, { 24, 192, 552, 36 }, Palette::textMuted), 20);
    }

    // A failure is announced in the failure line's words.
    announced.clear();
    // A file with the folder's name makes it impossible to create anything beneath it, so the AAX
    // install fails on any platform.
    home.home.getChildFile (".aax").replaceWithText ("a file where the AAX folder must be");
    showScreen();
    screen->buttonClicked (screen->findButton ("AAX"));
    screen->installSelectedFormats();
    EXPECT_EQ (announced, juce::StringArray ("Could not install AAX"));
}

//==============================================================================
namespace
{
// Roles without an entry come out with their number, as in "role 12", so a new kind of element
// still shows in the tree and does not pass for a known one.
juce::String roleName (juce::AccessibilityRole role)
{
    using R = juce::AccessibilityRole;
    const std::pair<R, const char*> names[] = {
        { R::button, "button" },
        { R::toggleButton, "toggleButton" },
        { R::group, "group" },
        { R::window, "window" },
        { R::dialogWindow, "dialogWindow" },
        { R::staticText, "staticText" },
        { R::editableText, "editableText" },
        { R::label, "label" },
        { R::scrollBar, "scrollBar" },
        { R::image, "image" },
        { R::unspecified, "unspecified" },
    };

    for (auto [r, name] : names)
        if (r == role)
            return name;

    return "role " + juce::String ((int) role);
}

// Long texts are cut, so that the file stays readable; the product's own names
// and the test's home folder are written as placeholders.
juce::String readable (juce::String text, const juce::File& home)
{
    // The home folder is replaced before the text is cut; the other way round, a path split by the
    // cut would stay in the file and differ from run to run. A text of 90 characters is kept
    // whole, one of 91 becomes 90 and three dots. A line break counts as the three characters that
    // replace it.
    text = text.replace (home.getFullPathName(), "~").replace ("\n", " | ");
    return text.length() > 90 ? text.substring (0, 90) + "..." : text;
}

// One line per element: role, "title", [state], = value, desc:, help:, {actions};
// the children follow, indented.
void printTree (juce::AccessibilityHandler& handler, int depth, const juce::File& home, juce::String& out)
{
    const auto state = handler.getCurrentState();
    juce::StringArray flags;

    if (state.isFocusable())
        flags.add ("focusable");
    if (state.isFocused())
        flags.add ("focused");
    // An element that cannot be checked gets neither word, so "unchecked" says that it could be.
    if (state.isCheckable())
        flags.add (state.isChecked() ? "checked" : "unchecked");
    if (handler.getComponent().isEnabled() == false)
        flags.add ("disabled");

    juce::String line = juce::String::repeatedString ("  ", depth) + roleName (handler.getRole()) + " \"" + readable (handler.getTitle(), home) + "\"";

    if (! flags.isEmpty())
        line << " [" << flags.joinIntoString (", ") << "]";

    // A value wins over a text where an element offers both, so a line has one content at most.
    if (auto* value = handler.getValueInterface())
        line << " = " << readable (value->getCurrentValueAsString(), home);
    else if (auto* text = handler.getTextInterface())
        line << " = text: " << readable (text->getAllText(), home);

    if (handler.getDescription().isNotEmpty())
        line << " desc: " << readable (handler.getDescription(), home);

    if (handler.getHelp().isNotEmpty())
        line << " help: " << readable (handler.getHelp(), home);

    juce::StringArray actions;
    const auto& available = handler.getActions();

    // The fixed order of this list decides the order in the output, whatever order the element
    // holds its actions in.
    for (auto [type, name] : { std::pair { juce::AccessibilityActionType::press, "press" },
                               std::pair { juce::AccessibilityActionType::toggle, "toggle" },
                               std::pair { juce::AccessibilityActionType::focus, "focus" },
                               std::pair { juce::AccessibilityActionType::showMenu, "showMenu" } })
        if (available.contains (type))
            actions.add (name);

    if (! actions.isEmpty())
        line << " {" << actions.joinIntoString (", ") << "}";

    // An empty value leaves " = " at the end of a line; trimming it keeps trailing spaces out of
    // the golden file.
    out << line.trimEnd() << "\n";

    // The parent's line is already written, so children follow it one level deeper, in the order
    // in which the handler returns them.
    for (auto* child : handler.getChildren())
        printTree (*child, depth + 1, home, out);
}
} // namespace

// What a screen reader finds, walked from the screen's handler as a platform's
// bridge walks it, at start, with each panel open and after a pass. The file
// is for a reviewer to read; QF_UPDATE_GOLDEN=1 writes it afresh.
TEST_F (Keyboard, TheAccessibilityTreeIsAsTheGoldenFileHasIt)
{
    if (! isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data";

    placePeFixture ("version_4_2_0_0.dll", home.home.getChildFile (".vst3").getChildFile (versionFilePath (PluginFormat::VST3)));
    showScreen();

    juce::String tree;
    // Walks the tree anew from the screen's handler at each call, so every section shows the state
    // at that moment.
    const auto section = [&] (const juce::String& title)
    {
        tree << "## " << title << "\n";
        printTree (*screen->getAccessibilityHandler(), 0, home.home, tree);
        tree << "\n";
    };

    section ("start: VST3 installed, the screen focused");

    // Escape at the end of each round closes the panel, without which the next button would have
    // no handler to invoke.
    for (const char* button : { "EULA", "SUPPORT", "SETTINGS", "CHANGES" })
    {
        screen->findButton (button)->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
        section (juce::String (button) + " open");
        press (juce::KeyPress::escapeKey);
    }

    // VST3 is installed and so already selected; this click adds CLAP, and the pass then covers
    // both.
    screen->buttonClicked (screen->findButton ("CLAP"));
    screen->installSelectedFormats();
    section ("after a pass that installed VST3 and CLAP");

    const auto golden = sourceFile ("tests/render/golden/accessibility_tree.txt");

    // Writing comes before comparing, so a run with the variable set checks the file it has just
    // written. The fixed "\n" keeps the file the same on each platform.
    if (juce::SystemStats::getEnvironmentVariable ("QF_UPDATE_GOLDEN", {}).isNotEmpty())
        golden.replaceWithText (tree, false, false, "\n");

    // A golden file that is missing loads as an empty text and fails here. Standard strings let
    // GoogleTest print the differing lines.
    EXPECT_EQ (golden.loadFileAsString().toStdString(), tree.toStdString());
}
