/*
 * Builds the installer's screen and carries input from its buttons to the model. One table of
 * commands supplies each button's name, help, action and Tab position; clicks, hovers and focus
 * changes find their row again by the button's name. A pass begins in startPass(), runs in the
 * model while a 30 Hz timer on the message thread watches it, and ends in finishPass(), which
 * either quits or switches to the end state. The constructor's order matters: the model starts
 * before the buttons are made, and the size is set last because that runs the first layout.
 */
#include "installer/MainComponent.h"

#include "BinaryData.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "panels/LicenceText.h"
#include "platform/Announcer.h"
#include "platform/TemporaryFolder.h"
#include "platform/UrlLauncher.h"
#include "resources/EmbeddedResources.h"
#include "theme/FocusRing.h"
#include "theme/HitTarget.h"
#include "theme/IconLoader.h"
#include "theme/Palette.h"

#include <utility>

MainComponent::MainComponent (std::unique_ptr<InstallerModel> modelToUse)
    : model (std::move (modelToUse))
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        const auto icon = EmbeddedResources::getFormatIcon (i);
        formatIcons[(size_t) i] = IconLoader::loadIcon (icon.data, icon.size, Palette::iconInk);
    }

    installIcon = IconLoader::loadIcon (BinaryData::icon_install_svg, (size_t) BinaryData::icon_install_svgSize, Palette::iconInk);
    logo = IconLoader::loadIcon (BinaryData::logo_quillfen_svg, (size_t) BinaryData::logo_quillfen_svgSize, juce::Colours::black);
    // The warning icon waits for the first failure that shows it: parsing an
    // icon is the screen's largest cost before its first frame.

    platformSuffix = productText (ProductInfo::platformSuffix);

    websiteUrl = juce::URL (productText (ProductInfo::productPageUrl));
    manualUrl = juce::URL (productText (ProductInfo::manualUrl));

    // The starting selection has to exist before makeAccessible() below calls showSelection(),
    // whose toggle states follow it.
    model->startForWindow();

    // The table keeps its size from here on: findCommand() hands out pointers into it, which a
    // reallocation would leave dangling.
    commands = makeCommands();
    // makeCommands() adds exactly one format row for each format, in index order, so
    // formatButtons[i] belongs to format i and this iterator stops at the array's end.
    auto nextFormat = formatButtons.begin();

    for (auto& command : commands)
    {
        // The button has to carry the row's name: buttonClicked(), the hover help and the focus
        // help have nothing else to find the row by.
        command.button = HitTarget::create (*this, *this, command.name);
        auto* button = command.button.get();

        switch (command.kind)
        {
            case Command::Kind::extra:
                extrasButtons.push_back (button);
                break;
            case Command::Kind::format:
                *nextFormat++ = button;
                break;
            case Command::Kind::install:
                installButton = button;
                break;
            case Command::Kind::selectAll:
                selectAllButton = button;
                break;
        }
    }

    helpLabel = std::make_unique<juce::Label>();
    addAndMakeVisible (*helpLabel);
    helpLabel->setJustificationType (juce::Justification::centred);
    // The version stays in the line until the first hover or focus help replaces it; after that an
    // idle line is empty, not the version again.
    helpLabel->setText (ProductInfo::installerVersion, juce::dontSendNotification);
    // The cast picks the overload that takes a byte: 0x80 is 128 of 255, about half opaque.
    helpLabel->setColour (juce::Label::textColourId, Palette::textMuted.withAlpha ((juce::uint8) 0x80));

    makeAccessible();

    // Every paint fills the whole screen first, so the window behind it is not painted.
    setOpaque (true);
    // Last, because setSize() runs resized() at once, and that dereferences the buttons and the
    // help label. A width of 600 makes the unit 6 pixels.
    setSize (600, 600);
}

// Runs once, from the constructor, after the buttons and the help label exist. The texts are
// handed over as functions rather than strings, so that a screen reader gets the state at the
// moment it asks.
void MainComponent::makeAccessible()
{
    // The screen itself holds the focus at start, so that no control shows a
    // ring before the first Tab, and Tab never leaves it.
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle (model->getProductName() + " " + model->getProductVersion() + " installer");
    FocusRing::setKeyboardInUse (false);

    for (auto& command : commands)
    {
        command.button->setExplicitFocusOrder (command.focusOrder);
        command.button->accessibleHelp = [this, name = command.name]
        { return getFocusHelpText (name); };
    }

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        auto& button = *formatButtons[(size_t) i];
        // Looks at the file system on each request, through the same text that paintFormatRows()
        // draws.
        button.accessibleDescription = [this, i]
        { return getStatusText (detectInstallState (i)); };
        button.isChecked = [this, i]
        { return model->isSelected (i); };
    }

    // The button's name stays "INSTALL" in both modes because it is the lookup key; only this
    // title changes with Shift, and modifierKeysChanged() reports the change.
    installButton->accessibleTitle = [this]
    { return juce::String (uninstallMode ? "UNINSTALL" : "INSTALL"); };
    selectAllButton->accessibleTitle = []
    { return juce::String ("SELECT ALL"); };

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<HitTarget::Button*> (child))
            button->onFocusChange = [this]
            { updateFocusHelp(); };

    // After the loop above has set isChecked, which is where a format button learns whether it is
    // selected.
    showSelection();

    // The help line repeats what the buttons' help already says.
    helpLabel->setAccessible (false);
}

// Belongs after each change of the model's selection. It covers the buttons' toggle states only:
// the yellow outline is painted from the model, so a caller on a visible screen repaints as well.
void MainComponent::showSelection()
{
    for (auto& button : formatButtons)
        button->updateToggleState();
}

std::unique_ptr<juce::AccessibilityHandler> MainComponent::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

MainComponent::~MainComponent()
{
    const auto tempFolder = getSystemTemporaryFolder();

    if (tempFolder.getFullPathName().isNotEmpty())
    {
        const auto script = tempFolder.getChildFile ("script.sh");

        if (script.existsAsFile())
            script.deleteFile();
    }

    // A pass still running is finished first: its bundle is never left half swapped.
    passWatcher = nullptr;
    // The watcher is already gone, so no tick can call finishPass() on a screen that is being torn
    // down.
    model->stopPass();

    // Children first: the look-and-feel member goes last, after every component that uses it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void MainComponent::mouseUp (const juce::MouseEvent& event)
{
    HitTarget::repaintReleasedButton (*this, event);
}

void MainComponent::mouseDown (const juce::MouseEvent&)
{
    FocusRing::setKeyboardInUse (false);
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    // Set before the focus moves: updateFocusHelp() runs on the focus change and writes help only
    // while the keyboard counts as in use.
    FocusRing::setKeyboardInUse (true);
    return FocusRing::moveFocusIntoContainer (*this, key);
}

void MainComponent::focusGained (FocusChangeType)
{
    if (auto* panel = getOpenPanel())
        panel->takeFocusBack();
}

// Goes by the children, not by the rows' panel pointers, because a row keeps its panel after it
// has been closed.
OverlayPanel* MainComponent::getOpenPanel() const
{
    for (auto* child : getChildren())
        if (auto* panel = dynamic_cast<OverlayPanel*> (child))
            return panel;

    return nullptr;
}

void MainComponent::childrenChanged()
{
    // Hidden under an opaque panel, a control must not be reached by Tab, a
    // stray click or a screen reader's object navigation.
    const auto covered = getOpenPanel() != nullptr;

    // Walks the children rather than the button members, some of which are still null while the
    // constructor is adding buttons. The help label and the panel itself are passed over.
    for (auto* child : getChildren())
    {
        if (dynamic_cast<OverlayPanel*> (child) == nullptr && dynamic_cast<juce::Button*> (child) != nullptr)
        {
            child->setAccessible (! covered);
            child->setEnabled (! covered);
        }
    }
}

//==============================================================================
void MainComponent::resized()
{
    // Only the width sets the scale; the height has no part in the layout.
    unit = (float) getWidth() * 0.01f;
    const auto u = unit;

    const auto place = [u] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds (juce::roundToInt (x * u), juce::roundToInt (y * u), juce::roundToInt (w * u), juce::roundToInt (h * u));
    };

    // Two buttons to a column. Button 3 is in column 1, row 1: x = 4 + 17 = 21 and y = 74 + 5 = 79
    // units, or 126 and 474 pixels at a width of 600.
    for (int i = 0; i < (int) extrasButtons.size(); ++i)
        place (*extrasButtons[(size_t) i], 4.0f + 17.0f * (float) (i / 2), 74.0f + 5.0f * (float) (i % 2), 16.0f, 4.0f);

    // Both end at the right margin of 96 units: 86 + 10 here and 77 + 19 below. The second format
    // column does too, at 4 + 47 + 45.
    place (*installButton, 86.0f, 73.5f, 10.0f, 10.0f);
    place (*selectAllButton, 77.0f, 22.0f, 19.0f, 5.0f);

    // The format rows two to a line, in format order.
    for (int i = 0; i < PluginFormat::count; ++i)
        place (*formatButtons[(size_t) i], 4.0f + 47.0f * (float) (i % 2), 30.0f + 12.0f * (float) (i / 2), 45.0f, 10.0f);

    place (*helpLabel, 4.0f, 90.0f, 92.0f, 3.0f);

    // A width of 0 gives a unit of 0; the lower limit then asks for a height of 0.1 instead of 0.
    const auto labelFont = juce::Font (lookAndFeel.regularTypeface).withHeight (juce::jlimit (0.1f, 10000.0f, 3.0f * u));

    if (labelFont != helpLabel->getFont())
        helpLabel->setFont (labelFont);

    for (auto& command : commands)
    {
        if (auto& panel = command.panel)
        {
            panel->setUnit (unit);
            panel->setBounds (getBounds());
            panel->setAlwaysOnTop (true);
        }
    }
}

//==============================================================================
juce::File MainComponent::getBundleFile (int formatIndex) const
{
    return model->getBundleFile (formatIndex);
}

DetectionResult MainComponent::detectInstallState (int formatIndex) const
{
    return model->detectInstallState (formatIndex);
}

// Matches the exact name among the direct children only. A button hidden by a pass is still a
// child and is still found.
juce::Button* MainComponent::findButton (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->getName() == name)
                return button;

    return nullptr;
}

//==============================================================================
namespace
{
// Polls the running pass from the message thread: the pass itself never
// touches a component.
class PassWatcher : public juce::Timer
{
public:
    explicit PassWatcher (std::function<void()> onTickToUse) : onTick (std::move (onTickToUse)) {}
    // The tick may end in finishPass(), which destroys this timer, so nothing may follow the call.
    void timerCallback() override { onTick(); }

private:
    std::function<void()> onTick;
};
} // namespace

void MainComponent::installSelectedFormats()
{
    startPass();
    waitForPass();
}

void MainComponent::waitForPass()
{
    model->waitForPass();
    // Called directly rather than left to the next tick, which needs the message loop that this
    // method has just been blocking.
    finishPass();
}

void MainComponent::startPass()
{
    // A second call during a pass, or once the end state shows, does nothing.
    if (model->isPassRunning() || installDone)
        return;

    // A thread of its own, so that the window keeps answering and draws the
    // progress however large the archives; the controls wait for its end.
    model->startPass (uninstallMode);

    // Hidden, not removed: the buttons keep their bounds, which resized() goes on setting and
    // paintInstallButton() still draws from.
    for (auto& button : formatButtons)
        button->setVisible (false);

    selectAllButton->setVisible (false);
    installButton->setVisible (false);

    passWatcher = std::make_unique<PassWatcher> ([this]
                                                 {
                                                     // The end is noticed here, on the message thread, so
                                                     // that only this thread touches components. Until
                                                     // then a tick just repaints, and paintPassProgress()
                                                     // reads the new counts.
                                                     if (model->isPassFinished())
                                                         finishPass();
                                                     else
                                                         repaint(); });
    passWatcher->startTimerHz (30);
    // Shows the progress at once instead of waiting about 33 ms for the first tick.
    repaint();
}

bool MainComponent::deferQuitUntilPassEnds()
{
    if (! model->isPassRunning())
        return false;

    model->requestStop();
    // finishPass() reads this and quits in place of showing the end state.
    quitWhenPassEnds = true;
    return true;
}

void MainComponent::finishPass()
{
    // When the model answers false the screen stays as it is, watcher included, so a call that
    // comes too early does not stop the ticks.
    if (! model->finishPass())
        return;

    passWatcher = nullptr;

    if (quitWhenPassEnds)
    {
        // Replaceable from outside, so it may be empty; calling an empty std::function would
        // throw.
        if (quitApplication)
            quitApplication();

        return;
    }

    // From here paint() chooses the end state and startPass() refuses to run again.
    installDone = true;

    for (auto& button : formatButtons)
        button->setVisible (false);

    selectAllButton->setVisible (false);
    installButton->setVisible (false);
    repaint();

    // The line under SUCCESS! or FAILED!, in the same words.
    const auto& passResult = model->getPassResult();
    const auto outcome = passResult.succeeded() ? passResult.describeSuccess() : passResult.describeFailure();
    // The description stays for a screen reader that comes back to the window later; the
    // announcement is for the moment itself.
    setDescription (outcome);
    Announcer::announce (outcome);
}

//==============================================================================
std::vector<MainComponent::Command> MainComponent::makeCommands()
{
    using Kind = Command::Kind;
    std::vector<Command> rows;

    const auto add = [&rows] (Kind kind, const juce::String& name, const juce::String& help) -> Command&
    {
        // The reference returned from here holds only until the next add(), which may reallocate
        // the vector. Finish one row before adding another.
        auto& row = rows.emplace_back();
        row.kind = kind;
        row.name = name;
        // Set for each row, if only to return an empty string, so getHelpText() can call it
        // without a check.
        row.help = [help]
        { return help; };
        return row;
    };

    // A local that the rows outlive, so their actions capture it by value; it holds nothing but
    // this.
    const auto showSelectionChange = [this]
    {
        showSelection();
        repaint();
    };

    // The extras, column by column as they stand on the screen.
    add (Kind::extra, "EULA", "Click to read End-User License Agreement").makePanel = []
    { return std::make_unique<panel_eula> (juce::String::fromUTF8 (LicenceText::text)); };

    add (Kind::extra, "MANUAL", "Click to open product manual in your web browser").action = [this] (juce::Button&)
    { UrlLauncher::open (manualUrl); };

    add (Kind::extra, "WEBSITE", juce::String ("Click to open product page on the ") + productText (MakerInfo::makerName) + " website").action = [this] (juce::Button&)
    { UrlLauncher::open (websiteUrl); };

    add (Kind::extra, "SUPPORT", "Email and Discord support").makePanel = [this]
    { return std::make_unique<panel_support> (model->getProductName(), model->getProductVersion()); };

    add (Kind::extra, "SETTINGS", "Click to set the install folder for each format").makePanel = [this]
    {
        // Built anew on each click from the model's current values. The callback leads back to
        // onPathChanged(), so a changed folder reaches the model and the format rows.
        return std::make_unique<panel_settings> (model->getSettingsFile(),
                                                 model->getDefaultFolders(),
                                                 [this] (const juce::String& key, const juce::String& path)
                                                 { onPathChanged (key, path); });
    };

    add (Kind::extra, "CHANGES", "Click to view release notes").makePanel = [this]
    {
        const auto notes = juce::String::createStringFromData (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
        return std::make_unique<panel_changelog> (notes, model->getProductName());
    };

    // Taken before the other rows are added: the extras are rows 0 to extras - 1, and the loop at
    // the end relies on it.
    const auto extras = (int) rows.size();

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        // The format's name doubles as the lookup key. findCommand() returns the first match, so
        // it must differ from the other rows' names.
        const juce::String name (PluginFormat::get (i).formatName);
        auto& row = add (Kind::format, name, {});
        row.focusOrder = i + 1;
        // Worked out when asked, so the wording turns from install to update as soon as a bundle
        // exists in the current folder.
        row.help = [this, i, name]
        {
            return pathExists (getBundleFile (i)) ? "Select to update " + name + " to " + model->getProductVersion()
                                                  : "Select to install " + name;
        };
        row.action = [this, i, showSelectionChange] (juce::Button&)
        {
            model->toggleSelection (i);
            showSelectionChange();
        };
    }

    auto& install = add (Kind::install, "INSTALL", juce::String ("Click to install selected. ") + "Shift-click to uninstall selected");
    // SELECT ALL takes the place before this one, count + 1, although its row is added later. Tab
    // therefore goes through the formats, SELECT ALL, INSTALL and then the extras.
    install.focusOrder = PluginFormat::count + 2;
    install.focusHelp = []
    { return juce::String ("Click or Return to install selected. Shift-click or Shift+Return to uninstall selected"); };
    install.action = [this] (juce::Button&)
    { startPass(); };

    // SELECT ALL has no hover help and leaves the line as it is.
    auto& selectAll = add (Kind::selectAll, "SELECT_ALL", {});
    selectAll.focusOrder = PluginFormat::count + 1;
    selectAll.focusHelp = []
    { return juce::String ("Click to select every format"); };
    selectAll.action = [this, showSelectionChange] (juce::Button&)
    {
        model->selectAll();
        showSelectionChange();
    };

    // Tab reaches the extras after INSTALL in reading order, row by row,
    // across the columns they stand in.
    const auto columns = (extras + 1) / 2;

    // Six extras make three columns. With three formats, EULA, WEBSITE and SETTINGS in the upper
    // row get 6, 7 and 8, and MANUAL, SUPPORT and CHANGES below them get 9, 10 and 11.
    for (int i = 0; i < extras; ++i)
        rows[(size_t) i].focusOrder = PluginFormat::count + 3 + (i % 2) * columns + i / 2;

    return rows;
}

const MainComponent::Command* MainComponent::findCommand (const juce::String& name) const
{
    for (auto& command : commands)
        if (command.name == name)
            return &command;

    return nullptr;
}

MainComponent::Command* MainComponent::findCommand (const juce::String& name)
{
    // as_const selects the const overload; without it this function would call itself without end.
    // Casting the const away is allowed because the object here is not const.
    return const_cast<Command*> (std::as_const (*this).findCommand (name));
}

void MainComponent::buttonClicked (juce::Button* button)
{
    // The screen waits for the pass; a click then would act on a changing state.
    if (model->isPassRunning())
        return;

    // By name, exactly: a stranger's button does nothing.
    auto* command = findCommand (button->getName());

    if (command == nullptr)
        return;

    if (command->makePanel)
        openPanel (*command, *button);
    else if (command->action)
        command->action (*button);
}

// A button the mouse is not over clears the line. For a hovered one the text is fetched anew, so a
// format's help follows what is on disk.
void MainComponent::buttonStateChanged (juce::Button* button)
{
    if (! isButtonHovered (*button))
    {
        helpLabel->setText ({}, juce::dontSendNotification);
        return;
    }

    const auto text = getHelpText (button->getName());

    // SELECT ALL has no help and leaves the line as it is.
    if (text.isNotEmpty())
        helpLabel->setText (text, juce::dontSendNotification);
}

juce::String MainComponent::getHelpText (const juce::String& name) const
{
    const auto* command = findCommand (name);
    return command != nullptr ? command->help() : juce::String();
}

juce::String MainComponent::getFocusHelpText (const juce::String& name) const
{
    const auto* command = findCommand (name);

    if (command == nullptr)
        return {};

    return command->focusHelp ? command->focusHelp() : command->help();
}

void MainComponent::updateFocusHelp()
{
    if (helpLabel == nullptr) // the screen is going
        return;

    // Searched for afresh, because the same callback serves the button that loses the focus and
    // the one that gains it.
    juce::Button* focused = nullptr;

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->hasKeyboardFocus (false))
            focused = button;

    if (focused != nullptr && FocusRing::isKeyboardInUse())
    {
        helpLabel->setText (getFocusHelpText (focused->getName()), juce::dontSendNotification);
        // Remembers that the focus wrote to the line. While this is false, a focus change leaves
        // hover help and the opening version text alone.
        focusHelpShown = true;
    }
    else if (focusHelpShown)
    {
        helpLabel->setText ({}, juce::dontSendNotification);
        focusHelpShown = false;
    }
}

void MainComponent::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // Keeps the four keyboard bits and drops the mouse-button flags, which start at 16. The XOR
    // then leaves what changed: from 1 (Shift) to 3 (Shift and Ctrl) gives 2, so only Ctrl counts.
    const auto keyBits = modifiers.getRawFlags() & 0x0f;
    const auto changed = keyBits ^ lastModifierFlags;

    if ((changed & 1) != 0)
    {
        const auto wasUninstall = uninstallMode;
        uninstallMode = modifiers.isShiftDown();
        repaint();

        if (uninstallMode != wasUninstall)
            Announcer::notifyChange (*installButton, juce::AccessibilityEvent::titleChanged);
    }

    // Ctrl 2, Alt 4 and 8 (Command on macOS) only repaint.
    for (auto bit : { 2, 4, 8 })
        if ((changed & bit) != 0)
            repaint();

    lastModifierFlags = keyBits;
}

//==============================================================================
void MainComponent::openPanel (Command& command, juce::Component& opener)
{
    // A new panel replaces the last one of its kind.
    command.panel = command.makePanel();
    auto& panel = *command.panel;
    // Adding the panel runs childrenChanged(), which disables the buttons underneath, the opener
    // among them.
    addAndMakeVisible (panel);
    // The unit goes in before the bounds, as in resized(), so that a layout run by setBounds()
    // already has it.
    panel.setUnit (unit);
    panel.setBounds (getBounds());
    panel.setAlwaysOnTop (true);
    // Last, because a component can take the keyboard focus only once it is showing.
    panel.takeFocus (opener);
}

OverlayPanel* MainComponent::getPanel (const juce::String& buttonName) const
{
    const auto* command = findCommand (buttonName);
    return command != nullptr ? command->panel.get() : nullptr;
}

void MainComponent::onPathChanged (const juce::String& settingsKey, const juce::String& folderPath)
{
    model->setFolderForKey (settingsKey, folderPath);
    // The next paint detects each format's state again, now in the new folder.
    repaint();
}
