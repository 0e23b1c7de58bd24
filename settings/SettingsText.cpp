/*
 * Turns a settings file's bytes into an XML element and builds the element that a new file starts
 * with, all in memory. Bytes reach JUCE's parser only after SettingsCheck accepts them. The
 * default element carries the note and one attribute per format, keyed by that format's
 * settingsKey.
 */
#include "settings/SettingsText.h"

#include "installer/core/PluginFormat.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "settings/SettingsCheck.h"

namespace SettingsText
{
juce::String getNoteText()
{
    return juce::String ("These are the paths that all ") + productText (MakerInfo::makerName) + " installers will use for their respective formats. "
           + "Edit them to personal taste, but keep in mind that some formats have specific homes. "
           + "Use this feature at your own risk; follow the naming and separator conventions exactly as you see them, "
           + "or you could end up with unintended consequences. If you delete this file, the next time you run the "
           + ProductInfo::installerFamilyName + " for any QF product, a new one with the default locations will be written.";
}

std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes)
{
    if (! SettingsCheck::isAcceptableText (bytes))
        return {};

    // Given as text, the parser would take a byte order mark for content and find no element.
    const auto* text = static_cast<const char*> (bytes.getData());
    // The size is tested first because the mark is three bytes long. A 103-byte buffer that starts
    // with it gives skip 3, leaving 100 bytes to parse.
    const auto skip = bytes.getSize() >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text) ? 3 : 0;

    return juce::parseXML (juce::String::fromUTF8 (text + skip, (int) bytes.getSize() - skip));
}

std::unique_ptr<juce::XmlElement> createDefault (const juce::StringArray& folderPaths)
{
    auto element = std::make_unique<juce::XmlElement> (rootTag);
    element->setAttribute (noteAttribute, getNoteText());

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        // folderPaths is in format order, the attributes in settings order, so one index picks
        // both key and path: if the first entry is 2, the first folder attribute gets
        // folderPaths[2].
        const auto index = PluginFormat::getSettingsOrder()[i];
        element->setAttribute (PluginFormat::get (index).settingsKey, folderPaths[index]);
    }

    return element;
}
} // namespace SettingsText
