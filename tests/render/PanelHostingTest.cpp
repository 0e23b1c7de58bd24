/*
 * Drives a whole MainComponent and checks how it hosts its four overlay panels. A table pairs a
 * button's name with the getter of the panel it opens, so the first three tests run the same steps
 * over the four kinds. Clicks are direct calls of buttonClicked on the screen or on a panel, so a
 * result can be checked as soon as the call returns. The remaining tests follow what passes
 * between screen and panels: the product name and version, a changed folder, and the settings
 * file.
 */
#include "../TestSupport.h"
#include "installer/MainComponent.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
// The slot is a getter rather than a stored pointer, because what the screen holds changes between
// clicks: null at first, then a panel, later perhaps another one.
struct PanelKind
{
    const char* button;
    std::function<OverlayPanel*(const MainComponent&)> slot;
};

// Each lambda converts its getter's own panel type to OverlayPanel*, which lets one loop handle
// four types.
const PanelKind panelKinds[] = {
    { "EULA", [] (const MainComponent& s) -> OverlayPanel*
      { return s.getEulaPanel(); } },
    { "SUPPORT", [] (const MainComponent& s) -> OverlayPanel*
      { return s.getSupportPanel(); } },
    { "SETTINGS", [] (const MainComponent& s) -> OverlayPanel*
      { return s.getSettingsPanel(); } },
    { "CHANGES", [] (const MainComponent& s) -> OverlayPanel*
      { return s.getChangelogPanel(); } },
};

// Counts direct children only, so a panel the screen still owns but has detached is not counted.
template <typename PanelType>
int countChildren (const MainComponent& screen)
{
    int count = 0;

    for (auto* child : screen.getChildren())
        if (dynamic_cast<PanelType*> (child) != nullptr)
            ++count;

    return count;
}

// Turns the panel's run-time type into the template argument. The changelog is the fall-through,
// so a null pointer or a fifth kind of panel would be counted as a changelog.
int countPanelsLike (const MainComponent& screen, const OverlayPanel* panel)
{
    if (dynamic_cast<const panel_eula*> (panel) != nullptr)
        return countChildren<panel_eula> (screen);
    if (dynamic_cast<const panel_support*> (panel) != nullptr)
        return countChildren<panel_support> (screen);
    if (dynamic_cast<const panel_settings*> (panel) != nullptr)
        return countChildren<panel_settings> (screen);
    return countChildren<panel_changelog> (screen);
}

// Hands the first direct child button of that name to the listener. FAIL() needs a function
// returning void, and it ends only this helper: after a missing button the calling test runs on.
void click (juce::Component& owner, juce::Button::Listener& listener, const char* name)
{
    for (auto* child : owner.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getName() == name)
            return listener.buttonClicked (button);

    FAIL() << "no button " << name;
}

TEST (PanelHosting, EachExtrasButtonOpensItsPanelOverTheWholeScreen)
{
    FreshHome home;
    MainComponent screen (home.model());

    for (const auto& kind : panelKinds)
    {
        // A panel is made on demand, so its slot stays empty until the first click.
        ASSERT_EQ (kind.slot (screen), nullptr) << kind.button;
        screen.buttonClicked (screen.findButton (kind.button));

        auto* panel = kind.slot (screen);
        ASSERT_NE (panel, nullptr) << kind.button;
        EXPECT_EQ (panel->getParentComponent(), &screen);
        EXPECT_TRUE (panel->isVisible());
        EXPECT_TRUE (panel->isAlwaysOnTop());
        EXPECT_EQ (panel->getBounds(), screen.getBounds());
        // The unit is a hundredth of the side: 800 pixels give 8.0 in the resize test, so 6.0 here
        // goes with a side of 600.
        EXPECT_FLOAT_EQ (panel->getUnit(), 6.0f);
        // Panels from earlier rounds are still open, so the newest has to come above them too.
        EXPECT_EQ (screen.getChildren().getLast(), panel) << "above the screen's own children";
    }
}

TEST (PanelHosting, ClosingAndReopeningLeavesOnePanelOfEachKind)
{
    FreshHome home;
    MainComponent screen (home.model());

    for (const auto& kind : panelKinds)
    {
        screen.buttonClicked (screen.findButton (kind.button));
        auto* first = kind.slot (screen);
        ASSERT_NE (first, nullptr);

        click (*first, *first, "X");
        EXPECT_EQ (first->getParentComponent(), nullptr) << kind.button << " closes by detaching";
        EXPECT_EQ (kind.slot (screen), first) << "still owned by the screen";

        // The first click reopens a closed panel, the second meets one that is already open. The
        // slot is read again afterwards, since the screen may have replaced the object that first
        // points to.
        screen.buttonClicked (screen.findButton (kind.button));
        screen.buttonClicked (screen.findButton (kind.button));
        auto* latest = kind.slot (screen);
        EXPECT_EQ (latest->getParentComponent(), &screen);
        EXPECT_EQ (countPanelsLike (screen, latest), 1) << kind.button;
    }
}

TEST (PanelHosting, AResizeGivesOpenAndClosedPanelsTheNewBoundsAndUnit)
{
    FreshHome home;
    MainComponent screen (home.model());

    for (const auto& kind : panelKinds)
        screen.buttonClicked (screen.findButton (kind.button));

    // With one panel closed, the resize has to reach a panel that is no longer a child of the
    // screen.
    auto* support = screen.getSupportPanel();
    click (*support, *support, "X");

    screen.setSize (800, 800);

    for (const auto& kind : panelKinds)
    {
        auto* panel = kind.slot (screen);
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 800, 800)) << kind.button;
        EXPECT_FLOAT_EQ (panel->getUnit(), 8.0f) << kind.button;
        EXPECT_TRUE (panel->isAlwaysOnTop());
    }

    // Each panel laid itself out again at the new unit.
    EXPECT_EQ (screen.getSettingsPanel()->getPathEditor (0).getBounds(), juce::Rectangle<int> (176, 128, 448, 40));
    // The box is 4, 12, 92 and 80 units, which at 8 pixels a unit gives 32, 96, 736 and 640.
    auto& viewport = screen.getChangelogPanel()->getViewport();
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (32, 96, 736, 640));
    EXPECT_EQ (screen.getChangelogPanel()->getContent().getWidth(), viewport.getMaximumVisibleWidth());
    EXPECT_FLOAT_EQ (screen.getChangelogPanel()->getContent().getLayout().front().top, 16.0f) << "one unit of margin and the heading's space before";
}

TEST (PanelHosting, SupportPanelReportsTheScreensProductAndVersion)
{
    FreshHome home;
    MainComponent screen (home.model());
    CapturedUrls urls;

    screen.buttonClicked (screen.findButton ("SUPPORT"));
    auto* support = screen.getSupportPanel();
    EXPECT_EQ (support->getProductName(), runTimeProductName());
    EXPECT_EQ (support->getProductVersion(), ProductInfo::productVersion);
    click (*support, *support, "MAIL");

    ASSERT_EQ (urls.opened.size(), 1);
    const auto escape = [] (const juce::String& text)
    { return juce::URL::addEscapeChars (text, true, true); };
    // Decoded, the body starts with "Product: ", the name, a space, the version and a line break.
    // Name and version are escaped as a URL parameter here too, so spaces in them still match.
    EXPECT_TRUE (urls.opened[0].contains ("&body=Product%3A%20" + escape (runTimeProductName()) + "%20" + escape (ProductInfo::productVersion) + "%0A"));
}

TEST (PanelHosting, ANewFolderForAKeyChangesOnlyThatFormatsDetection)
{
    FreshHome home;
    home.home.getChildFile (".clap").createDirectory();
    // A plain text file under the bundle's name is enough to make the state differ from
    // notInstalled.
    home.home.getChildFile (".clap").getChildFile (bundlePath (PluginFormat::CLAP)).replaceWithText ("not a real plug-in");
    MainComponent screen (home.model());

    ASSERT_TRUE (screen.getModel().isSelected (PluginFormat::CLAP));
    ASSERT_NE (screen.detectInstallState (PluginFormat::CLAP).state, InstallState::notInstalled);

    TemporaryFolder empty;
    const auto vst3Before = screen.getModel().getFolder (PluginFormat::VST3);
    screen.onPathChanged ("CLAP_Path", empty.get().getFullPathName());

    EXPECT_EQ (screen.getModel().getFolder (PluginFormat::CLAP), empty.get());
    EXPECT_EQ (screen.detectInstallState (PluginFormat::CLAP).state, InstallState::notInstalled);
    EXPECT_TRUE (screen.getModel().isSelected (PluginFormat::CLAP)) << "the selection stays";
    EXPECT_EQ (screen.getModel().getFolder (PluginFormat::VST3), vst3Before);

    // Wrong case, a missing suffix and an empty key. The folder passed differs from the one set
    // above, so a key accepted by mistake would show.
    for (const char* key : { "clap_path", "CLAP", "" })
        screen.onPathChanged (key, vst3Before.getFullPathName());

    EXPECT_EQ (screen.getModel().getFolder (PluginFormat::CLAP), empty.get()) << "keys are compared exactly";
}

TEST (PanelHosting, SettingsPanelShowsTheFileAndTellsTheScreen)
{
    FreshHome home;
    MainComponent screen (home.model());
    screen.buttonClicked (screen.findButton ("SETTINGS"));
    auto* settings = screen.getSettingsPanel();

    EXPECT_EQ (settings->getPathEditor (PluginFormat::AAX).getText(), screen.getModel().getFolder (PluginFormat::AAX).getFullPathName());

    // The dialog's completion, after the panel was closed.
    click (*settings, *settings, "X");
    const auto chosen = home.root["chosen AAX"];
    chosen.createDirectory();
    // The closed panel is still owned by the screen, so the pointer remains valid. This one call
    // has to reach both the screen's model and the file.
    settings->saveFolderSetting (PluginFormat::AAX, chosen);

    EXPECT_EQ (screen.getModel().getFolder (PluginFormat::AAX), chosen);
    const auto element = juce::parseXML (home.settingsFile());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("AAX_Path"), chosen.getFullPathName());

    // A new panel shows the file as it is now.
    screen.buttonClicked (screen.findButton ("SETTINGS"));
    EXPECT_EQ (screen.getSettingsPanel()->getPathEditor (PluginFormat::AAX).getText(), chosen.getFullPathName());
}
} // namespace
