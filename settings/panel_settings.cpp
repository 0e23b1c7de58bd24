#include "settings/panel_settings.h"

panel_settings::panel_settings (const juce::File& file, PathCallback callback) : settingsFile (file), onPathChanged (std::move (callback))
{
    closeButton = createCloseButton();
}
panel_settings::~panel_settings() = default;
void panel_settings::paint (juce::Graphics& g) { paintFrame (g, "SETTINGS"); }
void panel_settings::resized() {}
void panel_settings::buttonClicked (juce::Button*) { dismiss(); }
void panel_settings::saveFolderSetting (int, const juce::File&) {}
void panel_settings::chooseFolder (int) {}
