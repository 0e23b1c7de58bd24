/*
 * Looks up rows of the generated format table and builds bundle names and version file paths from
 * them.
 */
#include "installer/core/PluginFormat.h"

namespace PluginFormat
{
// Generated from the format table.
extern const Definition definitions[count];
extern const int settingsOrder[count];

const Definition& get (int index)
{
    jassert (index >= 0 && index < count);
    // The clamp keeps release builds inside the table: -1, as findByName returns for no match,
    // would read row 0.
    return definitions[juce::jlimit (0, count - 1, index)];
}

const int* getSettingsOrder() { return settingsOrder; }

juce::String getBundleName (int index, const juce::String& productName)
{
    return productName + get (index).bundleExtension;
}

juce::String getVersionFilePath (int index, const juce::String& productName)
{
    const auto& definition = get (index);

    if (*definition.versionFolder == 0)
        return {};

    // No separator is added, so a versionFolder that is not empty must end with its own.
    return definition.versionFolder + productName + definition.bundleExtension;
}

int findByName (const juce::String& formatName)
{
    for (int i = 0; i < count; ++i)
        if (formatName == get (i).formatName)
            return i;

    return -1;
}
} // namespace PluginFormat

juce::String makeRunTimeProductName (const juce::String& productName)
{
    return productName.replace ("_", " ");
}
