#include "platform/FolderSecurity.h"

// The maker's folder is below the user's own configuration folder: nobody else's to guard against.
namespace FolderSecurity
{
bool createFolder (const juce::File& folder)
{
    return folder.createDirectory().wasOk();
}

bool repair (const juce::File&, const juce::File&, juce::String&)
{
    return true;
}
} // namespace FolderSecurity
