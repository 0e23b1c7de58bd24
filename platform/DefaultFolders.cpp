#include "platform/DefaultFolders.h"

// Which folder each platform uses is the format table's column for it; only
// the home folder is looked up here. The Windows column's fixed drive-letter
// root is what the formats' own documentation names, and JUCE turns its "/"
// into "\".
juce::File resolveDefaultFolder (const juce::String& folderForm)
{
    if (folderForm.startsWith ("~/"))
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (folderForm.substring (2));

    return folderForm.isEmpty() ? juce::File() : juce::File (folderForm);
}
