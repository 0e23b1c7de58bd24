#pragma once

#include <juce_core/juce_core.h>

/** The three plug-in formats, always handled in this order. The index is the
    position in every per-format array and the order of the install pass.
    Each format's embedded archive and icon are assigned in resources/EmbeddedResources.h.
*/
namespace PluginFormat
{
enum Index
{
    VST3 = 0,
    CLAP = 1,
    AAX = 2
};

inline constexpr int count = 3;

/** One row of the format table. */
struct Definition
{
    const char* formatName; ///< shown on the screen, and the name of the format's button
    const char* settingsKey; ///< the settings-file attribute holding the destination folder
    const char* bundleExtension; ///< appended to the product name to make the bundle's name
    const char* versionFolder; ///< inside a folder bundle, where the plug-in file lies; empty for a single-file bundle
};

/** The definition of the format at the given index (0 to 2). */
const Definition& get (int index);

/** The format's bundle name for a product name in its run-time form. */
juce::String getBundleName (int index, const juce::String& productName);

/** Inside the bundle, the path of the plug-in file whose version is read;
        empty for CLAP, whose bundle is the plug-in file itself.
    */
juce::String getVersionFilePath (int index, const juce::String& productName);

/** The index of the format with this formatName, or -1. */
int findByName (const juce::String& formatName);
} // namespace PluginFormat

/** The product name as the screen uses it: every "_" replaced by a space. */
juce::String makeRunTimeProductName (const juce::String& productName);
