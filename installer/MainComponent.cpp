#include "installer/MainComponent.h"

#include "BinaryData.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "panels/LicenceText.h"
#include "platform/Announcer.h"
#include "platform/TemporaryFolder.h"
#include "platform/UrlLauncher.h"
#include "resources/EmbeddedResources.h"
#include "theme/HitTarget.h"
#include "theme/Palette.h"

const juce::StringArray MainComponent::extrasButtonNames { "EULA", "MANUAL", "WEBSITE", "SUPPORT", "SETTINGS", "CHANGES" };

MainComponent::MainComponent (std::unique_ptr<InstallerModel> modelToUse)
    : model (std::move (modelToUse))
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        const auto icon = EmbeddedResources::getFormatIcon (i);
        formatIcons[(size_t) i] = HitTarget::loadIcon (icon.data, icon.size, Palette::iconInk);
    }

    installIcon = HitTarget::loadIcon (BinaryData::icon_install_svg, (size_t) BinaryData::icon_install_svgSize, Palette::iconInk);
    logo = HitTarget::loadIcon (BinaryData::logo_quillfen_svg, (size_t) BinaryData::logo_quillfen_svgSize, juce::Colours::black);
    warningIcon = HitTarget::loadIcon (BinaryData::icon_warning_svg, (size_t) BinaryData::icon_warning_svgSize, Palette::accentOrange);

    platformSuffix = productText (ProductInfo::platformSuffix);
    productName = model->getProductName();
    productVersion = model->getProductVersion();

    websiteUrl = juce::URL (productText (ProductInfo::productPageUrl));
    manualUrl = juce::URL (productText (ProductInfo::manualUrl));

    model->startForWindow();

    for (size_t i = 0; i < extrasButtons.size(); ++i)
        extrasButtons[i] = HitTarget::create (*this, *this, extrasButtonNames[(int) i]);

    for (int i = 0; i < PluginFormat::count; ++i)
        formatButtons[(size_t) i] = HitTarget::create (*this, *this, PluginFormat::get (i).formatName);

    installButton = HitTarget::create (*this, *this, "INSTALL");
    selectAllButton = HitTarget::create (*this, *this, "SELECT_ALL");

    helpLabel = std::make_unique<juce::Label>();
    addAndMakeVisible (*helpLabel);
    helpLabel->setJustificationType (juce::Justification::centred);
    helpLabel->setText (ProductInfo::installerVersion, juce::dontSendNotification);
    helpLabel->setColour (juce::Label::textColourId, Palette::textMuted.withAlpha ((juce::uint8) 0x80));

    makeAccessible();
    setSize (600, 600);
}

void MainComponent::makeAccessible()
{
    // The screen itself holds the focus at start, so that no control shows a
    // ring before the first Tab, and Tab never leaves it.
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle (productName + " " + productVersion + " installer");
    HitTarget::setKeyboardInUse (false);

    // Tab order: the formats, then SELECT ALL and INSTALL, then the extras in
    // reading order, row by row.
    const char* const focusOrder[] = { "VST3", "CLAP", "AAX", "SELECT_ALL", "INSTALL", "EULA", "WEBSITE", "SETTINGS", "MANUAL", "SUPPORT", "CHANGES" };

    for (int i = 0; i < (int) std::size (focusOrder); ++i)
        if (auto* button = findButton (focusOrder[i]))
            button->setExplicitFocusOrder (i + 1);

    const auto helpFor = [this] (const juce::String& name)
    { return [this, name]
      { return getFocusHelpText (name); }; };

    for (auto& button : extrasButtons)
        button->accessibleHelp = helpFor (button->getName());

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        auto& button = *formatButtons[(size_t) i];
        button.accessibleHelp = helpFor (button.getName());
        button.accessibleDescription = [this, i]
        { return getStatusText (detectInstallState (i)); };
        button.isChecked = [this, i]
        { return model->isSelected (i); };
    }

    installButton->accessibleTitle = [this]
    { return juce::String (uninstallMode ? "UNINSTALL" : "INSTALL"); };
    installButton->accessibleHelp = helpFor ("INSTALL");
    selectAllButton->accessibleTitle = []
    { return juce::String ("SELECT ALL"); };
    selectAllButton->accessibleHelp = helpFor ("SELECT_ALL");

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<HitTarget::Button*> (child))
            button->onFocusChange = [this]
            { updateFocusHelp(); };

    showSelection();

    // The help line repeats what the buttons' help already says.
    helpLabel->setAccessible (false);
}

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
    HitTarget::setKeyboardInUse (false);
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    HitTarget::setKeyboardInUse (true);
    return HitTarget::moveFocusIntoContainer (*this, key);
}

void MainComponent::focusGained (FocusChangeType)
{
    if (auto* panel = getOpenPanel())
        panel->takeFocusBack();
}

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
    unit = (float) getWidth() * 0.01f;
    const auto u = unit;

    const auto place = [u] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds (juce::roundToInt (x * u), juce::roundToInt (y * u), juce::roundToInt (w * u), juce::roundToInt (h * u));
    };

    for (int i = 0; i < (int) extrasButtons.size(); ++i)
        place (*extrasButtons[(size_t) i], 4.0f + 17.0f * (float) (i / 2), 74.0f + 5.0f * (float) (i % 2), 16.0f, 4.0f);

    place (*installButton, 86.0f, 73.5f, 10.0f, 10.0f);
    place (*selectAllButton, 77.0f, 22.0f, 19.0f, 5.0f);
    place (*formatButtons[PluginFormat::VST3], 4.0f, 30.0f, 45.0f, 10.0f);
    place (*formatButtons[PluginFormat::CLAP], 51.0f, 30.0f, 45.0f, 10.0f);
    place (*formatButtons[PluginFormat::AAX], 4.0f, 42.0f, 45.0f, 10.0f);
    place (*helpLabel, 4.0f, 90.0f, 92.0f, 3.0f);

    const auto labelFont = juce::Font (lookAndFeel.regularTypeface).withHeight (juce::jlimit (0.1f, 10000.0f, 3.0f * u));

    if (labelFont != helpLabel->getFont())
        helpLabel->setFont (labelFont);

    const auto follow = [this] (auto& panel)
    {
        if (panel != nullptr)
        {
            panel->setUnit (unit);
            panel->setBounds (getBounds());
            panel->setAlwaysOnTop (true);
        }
    };

    follow (eulaPanel);
    follow (supportPanel);
    follow (settingsPanel);
    follow (changelogPanel);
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
    finishPass();
}

void MainComponent::startPass()
{
    if (model->isPassRunning() || installDone)
        return;

    // A thread of its own, so that the window keeps answering and draws the
    // progress however large the archives; the controls wait for its end.
    model->startPass (uninstallMode);

    for (auto& button : formatButtons)
        button->setVisible (false);

    selectAllButton->setVisible (false);
    installButton->setVisible (false);

    passWatcher = std::make_unique<PassWatcher> ([this]
                                                 {
                                                     if (model->isPassFinished())
                                                         finishPass();
                                                     else
                                                         repaint(); });
    passWatcher->startTimerHz (30);
    repaint();
}

bool MainComponent::deferQuitUntilPassEnds()
{
    if (! model->isPassRunning())
        return false;

    model->requestStop();
    quitWhenPassEnds = true;
    return true;
}

void MainComponent::finishPass()
{
    if (! model->finishPass())
        return;

    passWatcher = nullptr;

    if (quitWhenPassEnds)
    {
        if (quitApplication)
            quitApplication();

        return;
    }

    installDone = true;

    for (auto& button : formatButtons)
        button->setVisible (false);

    selectAllButton->setVisible (false);
    installButton->setVisible (false);
    repaint();

    // The line under SUCCESS! or FAILED!, in the same words.
    const auto& passResult = model->getPassResult();
    const auto outcome = passResult.succeeded() ? passResult.describeSuccess() : passResult.describeFailure();
    setDescription (outcome);
    Announcer::announce (outcome);
}

//==============================================================================
void MainComponent::buttonClicked (juce::Button* button)
{
    // The screen waits for the pass; a click then would act on a changing state.
    if (model->isPassRunning())
        return;

    const auto name = button->getName();

    if (name == "EULA")
    {
        openPanel (std::make_unique<panel_eula> (juce::String::fromUTF8 (LicenceText::text)), eulaPanel, *button);
    }
    else if (name == "WEBSITE")
    {
        UrlLauncher::open (websiteUrl);
    }
    else if (name == "MANUAL")
    {
        UrlLauncher::open (manualUrl);
    }
    else if (name == "SUPPORT")
    {
        openPanel (std::make_unique<panel_support>(), supportPanel, *button);
    }
    else if (name == "SETTINGS")
    {
        openPanel (std::make_unique<panel_settings> (model->getSettingsFile(),
                                                     [this] (const juce::String& key, const juce::String& path)
                                                     { onPathChanged (key, path); }),
                   settingsPanel,
                   *button);
    }
    else if (name == "CHANGES")
    {
        const auto notes = juce::String::createStringFromData (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
        openPanel (std::make_unique<panel_changelog> (notes, productName), changelogPanel, *button);
    }
    else if (const auto format = PluginFormat::findByName (name); format >= 0)
    {
        model->toggleSelection (format);
        showSelection();
        repaint();
    }
    else if (name == "INSTALL")
    {
        startPass();
    }
    else if (name == "SELECT_ALL")
    {
        model->selectAll();
        showSelection();
        repaint();
    }
}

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
    if (name == "EULA")
        return "Click to read End-User License Agreement";
    if (name == "MANUAL")
        return "Click to open product manual in your web browser";
    if (name == "WEBSITE")
        return juce::String ("Click to open product page on the ") + productText (MakerInfo::makerName) + " website";
    if (name == "SUPPORT")
        return "Email and Discord support";
    if (name == "SETTINGS")
        return "Click to set the install folder for each format";
    if (name == "CHANGES")
        return "Click to view release notes";
    if (const auto format = PluginFormat::findByName (name); format >= 0)
        return pathExists (getBundleFile (format)) ? "Select to update " + name + " to " + productVersion
                                                   : "Select to install " + name;
    if (name == "INSTALL")
        return juce::String ("Click to install selected. ") + "Shift-click to uninstall selected";

    return {};
}

juce::String MainComponent::getFocusHelpText (const juce::String& name) const
{
    if (name == "INSTALL")
        return "Click or Return to install selected. Shift-click or Shift+Return to uninstall selected";
    if (name == "SELECT_ALL")
        return "Click to select every format";

    return getHelpText (name);
}

void MainComponent::updateFocusHelp()
{
    if (helpLabel == nullptr) // the screen is going
        return;

    juce::Button* focused = nullptr;

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->hasKeyboardFocus (false))
            focused = button;

    if (focused != nullptr && HitTarget::isKeyboardInUse())
    {
        helpLabel->setText (getFocusHelpText (focused->getName()), juce::dontSendNotification);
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
template <typename PanelType>
void MainComponent::openPanel (std::unique_ptr<PanelType> newPanel, std::unique_ptr<PanelType>& slot, juce::Component& opener)
{
    slot = std::move (newPanel);
    addAndMakeVisible (*slot);
    slot->setUnit (unit);

    if constexpr (std::is_same_v<PanelType, panel_support>)
    {
        slot->productName = productName;
        slot->productVersion = productVersion;
    }

    slot->setBounds (getBounds());
    slot->setAlwaysOnTop (true);
    slot->takeFocus (opener);
}

void MainComponent::onPathChanged (const juce::String& settingsKey, const juce::String& folderPath)
{
    model->setFolderForKey (settingsKey, folderPath);
    repaint();
}
