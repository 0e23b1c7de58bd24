/*
 * Shows one row per plug-in format, with the folder the settings file names and a BROWSE button,
 * and stores a newly chosen folder. The format index ties everything together: it is the position
 * in pathEditors and browseButtons, the number in the button's name and the row passed to the
 * dialog's completion. A click goes from buttonClicked to chooseFolder, whose dialog answers into
 * saveFolderSetting, which updates the field, the file and the owner's callback in that order. The
 * layout is set in resized, and paint draws around the bounds found there.
 */
#include "settings/panel_settings.h"

#include "installer/core/PluginFormat.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "settings/SettingsFile.h"
#include "theme/FocusRing.h"
#include "theme/Palette.h"

juce::String panel_settings::getExplanationText()
{
    return juce::String ("Destinations used by all ") + productText (MakerInfo::makerName)
           + " installers. Please note that each format defaults to the 'correct' "
             "destination as determined by the entity in charge of that format. We recommend leaving these paths as-is. "
             "Otherwise, your mileage can and will vary.";
}

panel_settings::panel_settings (const juce::File& file, const SettingsFile::Folders& defaultFolders, PathCallback callback)
    : settingsFile (file),
      defaultFolderPaths (SettingsFile::getFolderPaths (defaultFolders)),
      onPathChanged (std::move (callback))
{
    // Null when the file is missing or refused; the fields then start empty, and opening the panel
    // writes no default file.
    const auto settings = SettingsFile::read (settingsFile);

    closeButton = createCloseButton();

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        auto editor = std::make_unique<juce::TextEditor>();
        editor->setReadOnly (true);
        editor->setCaretVisible (false);
        editor->setColour (juce::TextEditor::backgroundColourId, Palette::iconInk);
        editor->setColour (juce::TextEditor::outlineColourId, Palette::textMuted.withAlpha (Palette::fieldOutlineAlpha));
        editor->setColour (juce::TextEditor::textColourId, Palette::textMuted);

        // Shown as the file has it, so a path written by another installer is not rewritten here.
        const auto shown = settings != nullptr ? settings->getStringAttribute (PluginFormat::get (i).settingsKey) : juce::String();
        // False sends no change message, since filling in the field is not an edit by the user.
        editor->setText (shown, false);
        editor->applyColourToAllText (Palette::textMuted, true);

        addAndMakeVisible (*editor);

        // Row by row: the field, readable with its label, then its BROWSE.
        const juce::String label (PluginFormat::get (i).formatName);
        editor->setTitle (label + " folder");
        // Field and button take consecutive numbers, so Tab walks row by row: row 0 gets 1 and 2,
        // row 1 gets 3 and 4.
        editor->setExplicitFocusOrder (2 * i + 1);
        watchKeysAndClicks (*editor);
        pathEditors.push_back (std::move (editor));

        // buttonClicked reads the row back from this name, so the prefix and the number after it
        // must stay in step with the parsing there.
        auto browse = createInvisibleButton ("BROWSE" + juce::String (i));
        browse->accessibleTitle = []
        { return juce::String ("BROWSE"); };
        browse->accessibleDescription = [label]
        { return "Choose the " + label + " install folder"; };
        browse->accessibleHelp = [label]
        { return "Click to choose the " + label + " install folder in the folder dialog"; };
        browse->setExplicitFocusOrder (2 * i + 2);
        browseButtons.push_back (std::move (browse));
    }

    setTitle ("SETTINGS");
    setDescription (getExplanationText());
}

panel_settings::~panel_settings() = default;

//==============================================================================
void panel_settings::paint (juce::Graphics& g)
{
    const auto u = unit;

    paintFrame (g, "SETTINGS");
    paintCloseControl (g, *closeButton);

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        // Label and button are drawn from the components' own bounds, so a change to the rows in
        // resized carries over to the painting. Only the label's left edge and width are fixed
        // here: it ends at 20 units, two short of the field.
        const auto field = pathEditors[(size_t) i]->getBounds();
        const auto& browse = *browseButtons[(size_t) i];
        const auto browseArea = browse.getBounds().toFloat();

        g.setColour (Palette::textMuted);
        g.setFont (g.getCurrentFont().withHeight (2.5f * u));
        g.drawText (PluginFormat::get (i).formatName,
                    juce::Rectangle<float> (4.0f * u, (float) field.getY(), 16.0f * u, (float) field.getHeight()),
                    juce::Justification::centredLeft,
                    true);

        g.setColour (getButtonFill (browse));
        g.fillRoundedRectangle (browseArea, 0.5f * u);

        g.setColour (Palette::background);
        g.drawText ("BROWSE", browseArea, juce::Justification::centred, true);

        FocusRing::paint (g, browse, browseArea, 0.5f * u, u);
    }

    // Alpha 0xb2 is 178 of 255, about 70 percent, which sets the explanation back from the row
    // labels drawn in the same colour.
    g.setColour (Palette::textMuted.withAlpha ((juce::uint8) 0xb2));
    g.setFont (g.getCurrentFont().withHeight (2.5f * u));
    g.drawFittedText (getExplanationText(),
                      juce::roundToInt (4.0f * u),
                      juce::roundToInt (50.0f * u),
                      juce::roundToInt (92.0f * u),
                      juce::roundToInt (20.0f * u),
                      juce::Justification::topLeft,
                      3,
                      0.0f);
}

void panel_settings::resized()
{
    const auto u = unit;

    placeCloseButton (*closeButton);

    // Each row is 5 units high with a gap of 1.5, so rows start at 16, 22.5, 29 and so on. A fifth
    // row would end at 47, while a sixth would end at 53.5 and run into the explanation that paint
    // places at 50.
    auto y = 16.0f * u;

    for (size_t i = 0; i < pathEditors.size(); ++i)
    {
        pathEditors[i]->setBounds (juce::roundToInt (22.0f * u), juce::roundToInt (y), juce::roundToInt (56.0f * u), juce::roundToInt (5.0f * u));
        browseButtons[i]->setBounds (juce::roundToInt (80.0f * u), juce::roundToInt (y), juce::roundToInt (16.0f * u), juce::roundToInt (5.0f * u));
        y += 1.5f * u + 5.0f * u;
    }
}

//==============================================================================
void panel_settings::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();

    if (name == "X")
    {
        dismiss();
    }
    else if (name.substring (0, 6) == "BROWSE")
    {
        // "BROWSE2" leaves "2" after the six-letter prefix, hence row 2. The range test below
        // keeps a number without a row from indexing the vectors.
        const auto row = name.substring (6).initialSectionContainingOnly ("0123456789").getIntValue();

        if (juce::isPositiveAndBelow (row, PluginFormat::count))
            chooseFolder (row);
    }
}

void panel_settings::chooseFolder (int row)
{
    const auto shownText = pathEditors[(size_t) row]->getText();
    // The field shows the file's text unchanged, so it may be empty or relative. Only an absolute
    // path is made into a File; anything else leaves the dialog to the fallback start.
    const auto shown = juce::File::isAbsolutePath (shownText) ? juce::File (shownText) : juce::File();
    // The framework's own dialog, used where no native one exists, would start in
    // the working directory, which Return would then choose: it starts at home.
    const auto fallbackStart = juce::FileChooser::isPlatformDialogAvailable() ? juce::File()
                                                                              : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto startingFolder = shown.isDirectory() ? shown : fallbackStart;

    // However the dialog ends, the focus comes back to the BROWSE that opened
    // it, also when the window is focused again only after the completion.
    auto& browse = *browseButtons[(size_t) row];
    setFocusOnReturn (browse);

    // Opening again abandons a dialog still open, and with it that dialog's
    // completion: a superseded dialog never writes a folder.
    folderDialog = std::make_unique<FolderDialog> (*this);
    folderDialog->open ("Choose the " + juce::String (PluginFormat::get (row).formatName) + " install folder",
                        startingFolder,
                        [this, row] (const juce::File& chosen)
                        {
        // The row is captured by value, so the answer lands in the row whose button opened the
        // dialog. An answer that is not an existing folder changes nothing in saveFolderSetting,
        // and the focus is still handed back afterwards.
        saveFolderSetting (row, chosen);
        returnFocusAfterDialog (row);
    });
}

void panel_settings::returnFocusAfterDialog (int row)
{
    auto& browse = *browseButtons[(size_t) row];
    setFocusOnReturn (browse);

    // JUCE expects a component to be on screen when it grabs the keyboard focus. If the button is
    // not showing now, the target set above remains for the window's return.
    if (browse.isShowing())
        browse.grabKeyboardFocus();
}

// Accepts only an absolute path to a directory that exists at this moment, so the path of an
// ordinary file or of a folder deleted meanwhile is turned down.
bool panel_settings::isChosenFolder (const juce::File& result)
{
    const auto path = result.getFullPathName();
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && result.isDirectory();
}

void panel_settings::saveFolderSetting (int row, const juce::File& result)
{
    // Only a folder that is there: a dialog answers a relative name against the
    // working directory, and a cancelled one answers nothing.
    if (! juce::isPositiveAndBelow (row, PluginFormat::count) || ! isChosenFolder (result))
        return;

    const auto path = result.getFullPathName();
    const juce::String key (PluginFormat::get (row).settingsKey);

    pathEditors[(size_t) row]->setText (path, false);

    // A file that cannot be written is not reported; the screen uses the folder all the same.
    SettingsFile::storeFolder (settingsFile, key, path, defaultFolderPaths);

    // Called last, with the format's settings key rather than the row number, so the receiver
    // needs no knowledge of the panel's row order. The callback may be left empty.
    if (onPathChanged)
        onPathChanged (key, path);
}
