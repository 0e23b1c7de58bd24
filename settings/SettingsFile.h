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

/** Reads and parses the file's root element. Nothing for a missing,
    unreadable or malformed file, for one the safety check refuses, and for
    anything but a regular file (a named pipe is never opened).
*/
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
    creating and writing nothing; a missing key gives an empty folder. False,
    with formatFolders untouched, for a missing or unusable file.
*/
bool readFolders (const juce::File& file, Folders& formatFolders);

/** Start-up: reads the folders from the file into formatFolders and creates
    the folders it names; or, when there is no file, writes the default one.
    A file that exists but cannot be used is left untouched and the given
    folders stay in force.
*/
void loadOrCreate (const juce::File& file, Folders& formatFolders);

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
