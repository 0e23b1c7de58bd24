#pragma once

#include "installer/core/InstallerModel.h"
#include "panels/panel_changelog.h"
#include "panels/panel_eula.h"
#include "panels/panel_support.h"
#include "settings/panel_settings.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/HitTarget.h"

#include <array>
#include <vector>

/** The installer screen: the state of each format, the selection, INSTALL
    (Shift: uninstall), the extras buttons and the overlay panels. Its
    buttons come from one table (makeCommands) and are invisible hit targets;
    paint() draws their look. What it installs, and where, is the installer
    model's, which it owns.
*/
class MainComponent : public juce::Component,
                      public juce::Button::Listener
{
public:
    /** Installs the look-and-feel, then starts the model as the window does
        (the settings file read or written, the bundles settled, the existing
        ones selected) before any button is made.
    */
    explicit MainComponent (std::unique_ptr<InstallerModel> model);
    ~MainComponent() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;

    /** Repaints a button released after its press was dragged off it. */
    void mouseUp (const juce::MouseEvent&) override;

    /** A click hides the focus ring until the keyboard is used again. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Tab while the screen itself holds the focus reaches the first control
        (Shift-Tab the last); any key shows the focus ring.
    */
    bool keyPressed (const juce::KeyPress&) override;

    /** While a panel is open, the focus the screen is given goes on into the panel. */
    void focusGained (FocusChangeType) override;

    /** Read as a group titled with the product, described by the last pass's outcome. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** A panel opened or closed: the controls it covers leave or rejoin the
        focus order, the mouse and the accessibility tree.
    */
    void childrenChanged() override;

    /** The panel over the screen, or nullptr. */
    OverlayPanel* getOpenPanel() const;

    //==============================================================================
    /** The format's bundle: its destination folder's child named product name +
        bundle extension; empty when the format has no destination folder.
    */
    juce::File getBundleFile (int formatIndex) const;

    /** The format's installed state and version, read from the file system now. */
    DetectionResult detectInstallState (int formatIndex) const;

    /** Runs the install pass (or, in uninstall mode, the removal) over the
        selected formats and switches the screen to its end state, returning
        when the pass has ended.
    */
    void installSelectedFormats();

    /** Starts the pass on its own thread, as INSTALL does: the screen shows its
        progress and ignores the controls until it ends, then shows the end state.
    */
    void startPass();

    /** Blocks until a running pass has ended, then shows its end state at once. */
    void waitForPass();

    /** The format the running pass is installing or removing; -1 when none.
        Kept for tests: the model's progress may be read only while a pass runs.
    */
    int getPassFormat() const noexcept { return model->isPassRunning() ? model->getPassProgress().format.load() : -1; }

    /** A request to close during a pass: the bundle under way is finished, no
        other begun, and the application then quits. False when no pass runs
        and the caller may quit at once.
    */
    bool deferQuitUntilPassEnds();

    /** How the application quits once a deferred close's pass has ended; a
        test that must keep its message loop puts its own here.
    */
    std::function<void()> quitApplication = []
    { juce::JUCEApplicationBase::quit(); };

    /** The settings panel's callback: a new destination folder for a settings key. */
    void onPathChanged (const juce::String& settingsKey, const juce::String& folderPath);

    //==============================================================================
    // The view state below is the screen's own, not the model's: tests read it here.

    /** One hundredth of the width, in pixels: every length on the screen is a multiple. */
    float getUnit() const noexcept { return unit; }

    /** Shift held: INSTALL reads UNINSTALL and a pass removes. */
    bool isUninstallMode() const noexcept { return uninstallMode; }

    /** A pass has ended and the screen shows SUCCESS! or FAILED! until it closes. */
    bool isInstallDone() const noexcept { return installDone; }

    /** What a click on the button will do, as the help line shows it while
        the mouse rests on it; empty for a button without help.
    */
    juce::String getHelpText (const juce::String& buttonName) const;

    /** What the help line shows while the button has the keyboard focus, and
        what a screen reader reads as its help: the hover help, with the keys
        named where a click has a modifier (Shift+Return on INSTALL).
    */
    juce::String getFocusHelpText (const juce::String& buttonName) const;

    /** The help line; kept out of the accessibility tree, so tests read it here. */
    juce::Label& getHelpLabel() noexcept { return *helpLabel; }

    /** What the screen installs, and where; tests read the selection and the folders here. */
    InstallerModel& getModel() noexcept { return *model; }

    /** The button with this component name, or nullptr. */
    juce::Button* findButton (const juce::String& name) const;

    /** The last panel the button with this name opened, or nullptr; it stays
        after the panel is closed, which the children no longer show.
    */
    OverlayPanel* getPanel (const juce::String& buttonName) const;

    // getPanel by kind, for tests that read a panel's own state (its fields, its scroll).
    panel_eula* getEulaPanel() const { return dynamic_cast<panel_eula*> (getPanel ("EULA")); }
    panel_support* getSupportPanel() const { return dynamic_cast<panel_support*> (getPanel ("SUPPORT")); }
    panel_settings* getSettingsPanel() const { return dynamic_cast<panel_settings*> (getPanel ("SETTINGS")); }
    panel_changelog* getChangelogPanel() const { return dynamic_cast<panel_changelog*> (getPanel ("CHANGES")); }

protected:
    /** The mouse state that the painting and the hover help see for a button:
        the real mouse's. Tests stand in for the mouse by overriding these.
    */
    virtual bool isButtonPressed (const juce::Button& button) const { return button.isMouseButtonDown (false); }
    virtual bool isButtonHovered (const juce::Button& button) const { return button.isMouseOver (false); }

private:
    //==============================================================================
    /** One row of the button table: a button's name, its help, what a click
        does and where Tab reaches it. A row that opens a panel keeps the
        last one it opened.
    */
    struct Command
    {
        enum class Kind
        {
            extra,
            format,
            install,
            selectAll
        };

        Kind kind = Kind::extra;
        juce::String name;
        std::function<juce::String()> help; ///< the hover help; empty for none
        std::function<juce::String()> focusHelp; ///< the help with its keys named; unset: the hover help
        std::function<void (juce::Button&)> action; ///< unset for a row that opens a panel
        std::function<std::unique_ptr<OverlayPanel>()> makePanel; ///< unset for any other row
        int focusOrder = 0; ///< 1 is reached first
        std::unique_ptr<HitTarget::Button> button;
        std::unique_ptr<OverlayPanel> panel; ///< after the button: it goes before its opener
    };

    /** The extras in their place on the screen, column by column, then the
        formats, INSTALL and SELECT ALL: the order the buttons are made in.
    */
    std::vector<Command> makeCommands();
    const Command* findCommand (const juce::String& name) const;
    Command* findCommand (const juce::String& name);

    void openPanel (Command&, juce::Component& opener);

    void paintExtrasButton (juce::Graphics&, const juce::Button&, juce::Colour fill, float cornerSize) const;
    void paintBackground (juce::Graphics&);
    void paintHeader (juce::Graphics&);
    void paintSectionTitles (juce::Graphics&);
    void paintExtras (juce::Graphics&);
    void paintInstallButton (juce::Graphics&);
    void paintEndState (juce::Graphics&);
    void paintPassProgress (juce::Graphics&);
    void finishPass();
    void paintFormatRows (juce::Graphics&);
    void paintFocusRings (juce::Graphics&);
    void makeAccessible();
    void showSelection();

    /** A control focused while the keyboard is in use shows its help in the
        help line, as hover does; the line clears when the focus leaves it.
    */
    void updateFocusHelp();
    juce::Colour getButtonFill (const juce::Button&) const;

    //==============================================================================
    std::unique_ptr<InstallerModel> model;
    int lastModifierFlags = 0;
    CustomLookAndFeel lookAndFeel;
    float unit = 9.0f;
    juce::String platformSuffix;

    std::vector<Command> commands; ///< every button, each with its row

    // The buttons as the layout and the painting reach them; the rows own them.
    std::vector<HitTarget::Button*> extrasButtons;
    std::array<HitTarget::Button*, PluginFormat::count> formatButtons {};
    HitTarget::Button* installButton = nullptr;
    HitTarget::Button* selectAllButton = nullptr;

    std::unique_ptr<juce::Label> helpLabel;

    std::array<std::unique_ptr<juce::Drawable>, PluginFormat::count> formatIcons;
    std::unique_ptr<juce::Drawable> installIcon;
    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<juce::Drawable> warningIcon; ///< the failure state's icon, already orange; made when first drawn

    juce::URL websiteUrl, manualUrl;

    bool uninstallMode = false;
    bool focusHelpShown = false;
    bool installDone = false;
    std::unique_ptr<juce::Timer> passWatcher; ///< repaints the progress and notices the end
    bool quitWhenPassEnds = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
