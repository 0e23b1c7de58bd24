#pragma once

#include "installer/PluginFormat.h"

#include <juce_core/juce_core.h>

/** The settings file that all of the maker's installers on a machine share:
    one XML element whose attributes name each format's destination folder.
*/
namespace SettingsFile
{
inline constexpr const char* fileName = "TollvanderwickSettings.txt";
inline constexpr const char* rootTag = "Tollvanderwick_Settings";
inline constexpr const char* noteAttribute = "Important_Note:";

/** The explanatory note written into every new file for people who open it in an editor. */
extern const char* const noteText;

/** Files above this size are refused unread; a real one is well under 2 KB. */
inline constexpr juce::int64 maximumFileSize = 1024 * 1024;

/** A file with more element tags than this, and so possibly nested deeper, is refused
    before it reaches the XML parser.
*/
inline constexpr int maximumNestingDepth = 32;

/** The maker's folder inside the common data folder. */
juce::File getSettingsFolder();

/** The settings file inside a settings folder. */
juce::File getSettingsFile (const juce::File& settingsFolder);

/** Parses the file's root element. Nothing for a missing, unreadable or
        malformed file, and for one refused unparsed: over the size limit, not
        valid UTF-8, or nested too deeply.
    */
std::unique_ptr<juce::XmlElement> read (const juce::File& file);

/** True when the text may be handed to the XML parser (the checks of read()). */
bool isAcceptableText (const juce::MemoryBlock& bytes);

/** The full path names of folders, in format order: the values a default file holds. */
juce::StringArray getFolderPaths (const juce::File (&folders)[PluginFormat::count]);

/** This platform's default folders' full path names, in format order. */
juce::StringArray getDefaultFolderPaths();

/** A new element in the default form: the note, then CLAP, VST3 and AAX,
        from full path names given in format order (VST3, CLAP, AAX).
    */
std::unique_ptr<juce::XmlElement> createDefault (const juce::StringArray& folderPaths);

/** Writes the element with the default text format through a temporary file
        that then replaces the target, so a reader never sees half a file. The
        maker's folder is created first when it is missing.
    */
bool write (const juce::XmlElement& element, const juce::File& file);

/** Start-up: reads the folders from the file into formatFolders and creates
        the folders it names; or, when there is no file, writes the default one.
        A file that exists but cannot be used is left untouched and the given
        folders stay in force.
    */
void loadOrCreate (const juce::File& file, juce::File (&formatFolders)[PluginFormat::count]);

/** Sets one folder attribute in the file, keeping every other attribute and
        the attributes' order. When there is no file, writes a fresh one in the
        default form with the defaults in the other keys. A file that exists but
        does not parse is never overwritten. Returns true when the file was written.
    */
bool storeFolder (const juce::File& file,
                  const juce::String& settingsKey,
                  const juce::String& folderPath,
                  const juce::StringArray& defaultFolderPaths);
} // namespace SettingsFile
