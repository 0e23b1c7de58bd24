#include "platform/FileVersion.h"

#include "platform/PeVersion.h"

// Off Windows there is no system call for this, so the plug-in binaries (which are
// Windows PE images in every bundle this installer ships) are read by our own reader.
juce::String readPluginFileVersion (const juce::File& pluginFile)
{
    return readPeFileVersion (pluginFile);
}
