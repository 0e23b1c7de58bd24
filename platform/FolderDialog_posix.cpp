#include "platform/FolderDialog.h"

// JUCE's own chooser: given the component, it puts the native dialog over that
// component's window where the system lets it (zenity and kdialog attach to the
// active window). The framework's own dialog, used where no native one exists,
// then opens inside the panel, where the panel's keys (Tab, Escape to its
// Cancel) reach it.
struct FolderDialog::Native
{
    explicit Native (juce::Component& c) : owner (c) {}

    juce::Component& owner;
    std::unique_ptr<juce::FileChooser> chooser;
};

FolderDialog::FolderDialog (juce::Component& owner)
    : native (std::make_unique<Native> (owner))
{
}

FolderDialog::~FolderDialog() = default;

void FolderDialog::open (const juce::String& title, const juce::File& startingFolder, Completion onChosen)
{
    // Replacing the chooser destroys the previous one, and with it that
    // dialog's completion.
    native->chooser = std::make_unique<juce::FileChooser> (title, startingFolder, juce::String(), true, false, &native->owner);

    native->chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                  [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser)
                                  {
        if (onChosen)
            onChosen (chooser.getResult());
    });
}
