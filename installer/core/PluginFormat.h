#pragma once

#include "installer/core/PluginFormatTable.h"

#include <juce_core/juce_core.h>

/** The plug-in formats, always handled in the order of their table,
    installer/core/PluginFormats.json, from which the build generates the
    enumerators, the count and the definitions. The index is the position in
    every per-format array and the order of the install pass.
*/
namespace PluginFormat
{
/** One row of the format table. */
struct Definition
{
    const char* formatName; ///< shown on the screen, and the name of the format's button
    const char* settingsKey; ///< the settings-file attribute holding the destination folder
    const char* bundleExtension; ///< appended to the product name to make the bundle's name
    const char* versionFolder; ///< inside a folder bundle, where the plug-in file lies; empty for a single-file bundle
    const char* commandLineWord; ///< the command line's name for it: --install WORD, --WORD-dir
    const char* defaultFolder; ///< the standard destination folder on this platform, "~/" for the home folder
};

/** The definition of the format at the given index (0 to count - 1). */
const Definition& get (int index);

/** The indices in the order the settings file lists the formats' folders. */
const int* getSettingsOrder();

/** The format's bundle name for a product name in its run-time form. */
juce::String getBundleName (int index, const juce::String& productName);

/** Inside the bundle, the path of the plug-in file whose version is read;
        empty for a single-file bundle, which is the plug-in file itself.
    */
juce::String getVersionFilePath (int index, const juce::String& productName);

/** The index of the format with this formatName, or -1. */
int findByName (const juce::String& formatName);
} // namespace PluginFormat

/** The product name as the screen uses it: every "_" replaced by a space. */
juce::String makeRunTimeProductName (const juce::String& productName);
