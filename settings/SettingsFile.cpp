#include "settings/SettingsFile.h"

#include "installer/core/Detection.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "platform/CommonDataFolder.h"
#include "platform/DefaultFolders.h"
#include "platform/Durability.h"
#include "platform/FileKind.h"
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

std::unique_ptr<juce::XmlElement> read (const juce::File& file)
{
    // Only a regular file is opened: a named pipe in its place would block the
    // read (and the start-up with it) until some writer came along.
    if (! isRegularFile (file) || file.getSize() > SettingsCheck::maximumFileSize)
        return {};

    juce::MemoryBlock bytes;

    if (! loadWholeFile (file, bytes))
        return {};

    return SettingsText::parse (bytes);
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
        folders[(size_t) i] = getDefaultPluginFolder (PluginFormat::get (i).formatName);

    return folders;
}

juce::StringArray getDefaultFolderPaths()
{
    return getFolderPaths (getDefaultFolders());
}

bool write (const juce::XmlElement& element, const juce::File& file)
{
    // Without the maker's folder every folder the user picks would be lost.
    if (! file.getParentDirectory().createDirectory())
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

bool readFolders (const juce::File& file, Folders& formatFolders)
{
    const auto element = read (file);

    if (element == nullptr)
        return false;

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        const auto text = element->getStringAttribute (PluginFormat::get (i).settingsKey);
        formatFolders[(size_t) i] = text.isEmpty() ? juce::File() : juce::File (text);
    }

    return true;
}

void loadOrCreate (const juce::File& file, Folders& formatFolders)
{
    if (file.getFullPathName().isEmpty())
        return;

    if (! file.existsAsFile())
    {
        if (! file.exists())
            write (*SettingsText::createDefault (getFolderPaths (formatFolders)), file);

        return;
    }

    if (! readFolders (file, formatFolders))
        return;

    for (const auto& folder : formatFolders)
        if (folder.getFullPathName().isNotEmpty() && ! pathExists (folder))
            folder.createDirectory();
}

bool storeFolder (const juce::File& file,
                  const juce::String& settingsKey,
                  const juce::String& folderPath,
                  const juce::StringArray& defaultFolderPaths)
{
    std::unique_ptr<juce::XmlElement> element;

    if (file.exists())
        element = read (file);
    else
        element = SettingsText::createDefault (defaultFolderPaths);

    if (element == nullptr)
        return false;

    element->setAttribute (settingsKey, folderPath);
    return write (*element, file);
}
} // namespace SettingsFile
