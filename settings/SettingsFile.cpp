#include "settings/SettingsFile.h"

#include "installer/core/Detection.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "platform/CommonDataFolder.h"
#include "platform/DefaultFolders.h"
#include "platform/Durability.h"
#include "platform/FileKind.h"
#include "platform/FolderSecurity.h"
#include "platform/PathForm.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsText.h"

namespace SettingsFile
{
juce::File getSettingsFolder()
{
    return getCommonDataFolder().getChildFile (productText (ProductInfo::makerFolderName));
}

juce::File getSettingsFile (const juce::File& settingsFolder)
{
    return settingsFolder.getChildFile (SettingsText::fileName);
}

// Reads the opened file to its end. JUCE's File::loadFileAsData takes the length
// from the path instead, so when another installer replaces the file between the
// open and that look, the bytes come back cut short (and may still parse, without
// the last attributes) or are refused.
static bool loadWholeFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    char buffer[4096];

    for (;;)
    {
        const auto numRead = in.read (buffer, (int) sizeof (buffer));

        if (numRead <= 0)
            break;

        bytes.append (buffer, (size_t) numRead);

        if ((juce::int64) bytes.getSize() > SettingsCheck::maximumFileSize)
            return false;
    }

    return in.getStatus().wasOk();
}

Reading readFile (const juce::File& file)
{
    Reading reading;
    const auto refuse = [&reading] (const juce::String& reason)
    {
        reading.status = Reading::Status::refused;
        reading.reason = reason;
        return std::move (reading);
    };

    // What another account could have planted or rewritten is not trusted: where
    // the maker's folder or the file lets others write, its rights are replaced
    // first, and when they cannot be, the file is treated as unreadable.
    juce::String error;

    if (! FolderSecurity::repair (file.getParentDirectory(), file, error))
        return refuse (error);

    // Only a regular file is opened: a named pipe in its place would block the
    // read (and the start-up with it) until some writer came along.
    switch (lookAtPath (file, error))
    {
        case PathLook::missing:
            return reading;
        case PathLook::failed:
            return refuse ("it cannot be looked at: " + error);
        case PathLook::other:
            return refuse ("it is not a regular file");
        case PathLook::regularFile:
            break;
    }

    if (file.getSize() > SettingsCheck::maximumFileSize)
        return refuse ("it is larger than " + juce::File::descriptionOfSizeInBytes (SettingsCheck::maximumFileSize));

    juce::MemoryBlock bytes;

    if (! loadWholeFile (file, bytes))
        return refuse ("it cannot be read");

    reading.element = SettingsText::parse (bytes);

    if (reading.element == nullptr)
        return refuse ("it is not a whole, well-formed settings file in UTF-8");

    reading.status = Reading::Status::read;
    return reading;
}

std::unique_ptr<juce::XmlElement> read (const juce::File& file)
{
    return readFile (file).element;
}

juce::StringArray getFolderPaths (const Folders& folders)
{
    juce::StringArray paths;

    for (const auto& folder : folders)
        paths.add (folder.getFullPathName());

    return paths;
}

Folders getDefaultFolders()
{
    Folders folders;

    for (int i = 0; i < PluginFormat::count; ++i)
        folders[(size_t) i] = resolveDefaultFolder (PluginFormat::get (i).defaultFolder);

    return folders;
}

juce::StringArray getDefaultFolderPaths()
{
    return getFolderPaths (getDefaultFolders());
}

bool write (const juce::XmlElement& element, const juce::File& file)
{
    // Without the maker's folder every folder the user picks would be lost.
    if (! FolderSecurity::createFolder (file.getParentDirectory()))
        return false;

    // The bytes XmlElement::writeTo (File) writes, replaced durably: the new file
    // is synced before it takes the old one's place and the folder after, so a
    // crash leaves the old settings or the new ones, never an empty file.
    juce::MemoryOutputStream text;
    element.writeTo (text, {});

    const juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.write (text.getData(), text.getDataSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (! syncFile (temporary.getFile()))
        return false;

    // A few tries, as JUCE makes: on Windows a virus scanner may hold the target for a moment.
    for (int attempt = 0;; ++attempt)
    {
        if (moveFileOver (temporary.getFile(), file))
            break;

        if (attempt == 4)
            return false;

        juce::Thread::sleep (100);
    }

    return syncFolder (file.getParentDirectory());
}

static juce::String quoted (const juce::String& text)
{
    return "'" + text + "'";
}

using FormatFlags = std::array<bool, PluginFormat::count>;

// The folders of a file that was read, or the warning that it was refused;
// namedByFile tells which formats' folders came from the file.
static bool takeFolders (const juce::File& file, const Reading& reading, Folders& formatFolders, juce::StringArray* warnings, FormatFlags* namedByFile = nullptr)
{
    const auto warn = [warnings] (const juce::String& text)
    {
        if (warnings != nullptr)
            warnings->add (text);
    };

    if (reading.status == Reading::Status::refused)
        warn ("the settings file " + quoted (file.getFullPathName()) + " cannot be used (" + reading.reason
              + "): every format uses its standard folder, and the file is left as it is");

    if (reading.status != Reading::Status::read)
        return false;

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        const auto& format = PluginFormat::get (i);
        const auto text = reading.element->getStringAttribute (format.settingsKey);
        auto& folder = formatFolders[(size_t) i];

        // A relative folder would depend on where the installer was started from:
        // like a refused file, it leaves the standard folder in force.
        if (text.isNotEmpty() && getPathForm (text) != PathForm::absolute)
        {
            warn ("in the settings file " + quoted (file.getFullPathName()) + ", " + format.settingsKey + " " + quoted (text)
                  + " is not an absolute path: " + format.formatName + " uses the standard folder "
                  + quoted (folder.getFullPathName()));
            continue;
        }

        folder = text.isEmpty() ? juce::File() : juce::File (text);

        if (namedByFile != nullptr)
            (*namedByFile)[(size_t) i] = true;
    }

    return true;
}

bool readFolders (const juce::File& file, Folders& formatFolders, juce::StringArray* warnings)
{
    return takeFolders (file, readFile (file), formatFolders, warnings);
}

static juce::StringArray loadOrCreateFile (const juce::File& file, Folders& formatFolders, FormatFlags& namedByFile)
{
    juce::StringArray warnings;

    if (file.getFullPathName().isEmpty())
        return warnings;

    const auto reading = readFile (file);

    // Only a file known to be missing is created: after any other failure the
    // user's file may well be there, and the defaults would replace it.
    if (reading.status == Reading::Status::missing)
        write (*SettingsText::createDefault (getFolderPaths (formatFolders)), file);
    else
        takeFolders (file, reading, formatFolders, &warnings, &namedByFile);

    return warnings;
}

juce::StringArray loadOrCreateFile (const juce::File& file, Folders& formatFolders)
{
    FormatFlags namedByFile {};
    return loadOrCreateFile (file, formatFolders, namedByFile);
}

void loadOrCreate (const juce::File& file, Folders& formatFolders)
{
    FormatFlags namedByFile {};
    loadOrCreateFile (file, formatFolders, namedByFile);

    // Only the folders the file itself names; the defaults are made when installing.
    for (size_t i = 0; i < formatFolders.size(); ++i)
    {
        const auto& folder = formatFolders[i];

        if (namedByFile[i] && folder.getFullPathName().isNotEmpty() && ! pathExists (folder))
            folder.createDirectory();
    }
}

bool storeFolder (const juce::File& file,
                  const juce::String& settingsKey,
                  const juce::String& folderPath,
                  const juce::StringArray& defaultFolderPaths)
{
    auto reading = readFile (file);
    auto element = reading.status == Reading::Status::missing ? SettingsText::createDefault (defaultFolderPaths)
                                                              : std::move (reading.element);

    if (element == nullptr)
        return false;

    element->setAttribute (settingsKey, folderPath);
    return write (*element, file);
}
} // namespace SettingsFile
