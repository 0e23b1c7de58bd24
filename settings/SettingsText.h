#pragma once

#include "installer/core/ProductInfo.h"

#include <juce_core/juce_core.h>

/** The text of the settings file that all of the maker's installers on a
    machine share: one XML element whose attributes name each format's
    destination folder. Parsing and the default content; no disk access.
*/
namespace SettingsText
{
inline constexpr const char* fileName = ProductInfo::settingsFileName;
inline constexpr const char* rootTag = ProductInfo::settingsRootTag;
inline constexpr const char* noteAttribute = "Important_Note:";

/** The explanatory note written into every new file for people who open it in an editor. */
juce::String getNoteText();

/** Parses a settings file's bytes into its root element. Nothing for bytes
    the safety check refuses or that do not parse. A UTF-8 byte order mark is
    skipped, as JUCE's parser does when it reads a file itself.
*/
std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes);

/** A new element in the default form: the note, then each format's folder in
    the file's own order (PluginFormat::getSettingsOrder), from full path names
    given in format order.
*/
std::unique_ptr<juce::XmlElement> createDefault (const juce::StringArray& folderPaths);
} // namespace SettingsText
