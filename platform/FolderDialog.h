#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The system's dialog for choosing one folder, belonging to the window that
    holds a given component: it comes up over that window and stays above it
    while it is open. open() returns at once; the completion runs later on the
    message thread with the chosen folder, or with File() when the user
    cancelled. Opening again, or destroying this object, abandons a dialog
    still open: its completion never runs.
*/
class FolderDialog
{
public:
    using Completion = std::function<void (const juce::File& chosenFolder)>;

    explicit FolderDialog (juce::Component& owner);
    ~FolderDialog();

    void open (const juce::String& title, const juce::File& startingFolder, Completion onChosen);

private:
    struct Native;
    std::unique_ptr<Native> native;

    JUCE_DECLARE_NON_COPYABLE (FolderDialog)
};
