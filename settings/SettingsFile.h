#pragma once

#include "installer/core/PluginFormat.h"

#include <array>
#include <juce_core/juce_core.h>

/** The settings file on disk: where it lives, reading it whole, and replacing
    it so that a reader never sees half a file. Its content is SettingsText's.
*/
namespace SettingsFile
{
/** One destination folder per format, in format order. */
using Folders = std::array<juce::File, PluginFormat::count>;

/** The maker's folder inside the common data folder. */
juce::File getSettingsFolder();

/** The settings file inside a settings folder. */
juce::File getSettingsFile (const juce::File& settingsFolder);

/** What reading the file found. */
struct Reading
{
    enum class Status
    {
        missing, ///< the system says nothing is there: the one case where the defaults may be written
        read, ///< element holds the file's root element
        refused ///< something is there (or may be) that cannot be used; reason says why
    };

    Status status = Status::missing;
    std::unique_ptr<juce::XmlElement> element;
    juce::String reason; ///< e.g. "it is not a regular file"
};

/** Reads and parses the file's root element. Refused: an unreadable or
    malformed file, one the safety check refuses, anything but a regular file
    (a named pipe is never opened), and a path whose look fails for another
    reason than "no such file".
*/
Reading readFile (const juce::File& file);

/** The root element of readFile; nothing unless the file was read. */
std::unique_ptr<juce::XmlElement> read (const juce::File& file);

/** The full path names of folders, in format order: the values a default file holds. */
juce::StringArray getFolderPaths (const Folders& folders);

/** This platform's default folders, in format order. */
Folders getDefaultFolders();

/** This platform's default folders' full path names, in format order. */
juce::StringArray getDefaultFolderPaths();

/** Writes the element with the default text format through a temporary file
    in the same folder that then replaces the target, so a reader never sees
    half a file: the temporary file is synced to the disk before the
    replacement and the folder after it, so the new file survives a crash
    once this returns true. The maker's folder is created first when it is
    missing.
*/
bool write (const juce::XmlElement& element, const juce::File& file);

/** Reads the folders the file names into formatFolders, in format order,
    creating and writing nothing; a missing key or an empty value gives an
    empty folder, and a value that is not an absolute path for this platform
    leaves that format's given folder in force. False, with formatFolders
    untouched, for a missing or unusable file. Each problem found adds one
    line to warnings, naming the file and the reason.
*/
bool readFolders (const juce::File& file, Folders& formatFolders, juce::StringArray* warnings = nullptr);

/** The command line's start: reads the folders from the file into
    formatFolders as readFolders does, or writes the default file when the
    file is known to be missing; creates no destination folder. A file that is
    there (or may be) but cannot be used is never written. Returns the
    warnings, one line each.
*/
juce::StringArray loadOrCreateFile (const juce::File& file, Folders& formatFolders);

/** The window's start: loadOrCreateFile, then the folders the file names are
    created; no warning is shown.
*/
void loadOrCreate (const juce::File& file, Folders& formatFolders);

/** Sets one folder attribute in the file, keeping every other attribute and
    the attributes' order. When there is no file, writes a fresh one in the
    default form with the defaults in the other keys. A file that exists but
    does not parse, or whose existence cannot be checked, is never
    overwritten. Returns true when the file was written.
*/
bool storeFolder (const juce::File& file,
                  const juce::String& settingsKey,
                  const juce::String& folderPath,
                  const juce::StringArray& defaultFolderPaths);
} // namespace SettingsFile
