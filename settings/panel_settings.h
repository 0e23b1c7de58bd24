#pragma once

#include "panels/OverlayPanel.h"
#include "platform/FolderDialog.h"
#include "settings/SettingsFile.h"

/** The destination folder of each format: shown from the settings file,
    changed only through the native folder dialog, written back to the file
    and reported to the screen. A file written afresh names the given
    default folders in the other keys.
*/
class panel_settings : public OverlayPanel
{
public:
    using PathCallback = std::function<void (const juce::String& settingsKey, const juce::String& folderPath)>;

    panel_settings (const juce::File& settingsFile, const SettingsFile::Folders& defaultFolders, PathCallback onPathChanged);
    ~panel_settings() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** What the folder dialog's completion does for a row: a result that is
        not an existing absolute folder (cancelled, or anything else) changes
        nothing; otherwise the field shows the folder, the file is rewritten
        and the screen is told.
    */
    void saveFolderSetting (int row, const juce::File& result);

    /** Whether a dialog's result is a folder to store: absolute and existing. */
    static bool isChosenFolder (const juce::File& result);

    juce::TextEditor& getPathEditor (int row) { return *pathEditors[(size_t) row]; }
    FolderDialog* getFolderDialog() noexcept { return folderDialog.get(); }

    /** The text under the rows. */
    static juce::String getExplanationText();

private:
    /** Opens the folder dialog for a row, starting at the folder it shows when that exists. */
    void chooseFolder (int row);

    /** The focus back on the row's BROWSE, now or when the window is focused again. */
    void returnFocusAfterDialog (int row);

    juce::File settingsFile;
    juce::StringArray defaultFolderPaths;
    PathCallback onPathChanged;
    std::vector<std::unique_ptr<juce::TextEditor>> pathEditors;
    std::vector<std::unique_ptr<HitTarget::Button>> browseButtons;
    std::unique_ptr<FolderDialog> folderDialog;
    std::unique_ptr<juce::TextButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (panel_settings)
};
