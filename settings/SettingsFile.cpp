#include "settings/SettingsFile.h"

#include "installer/InstalledState.h"
#include "installer/ProductInfo.h"
#include "platform/CommonDataFolder.h"
#include "platform/DefaultFolders.h"

namespace SettingsFile
{
const char* const noteText =
    "These are the paths that all Quillfen installers will use for their respective formats. "
    "Edit them to personal taste, but keep in mind that some formats have specific homes. "
    "Use this feature at your own risk; follow the naming and separator conventions exactly as you see them, "
    "or you could end up with unintended consequences. If you delete this file, the next time you run the "
    "Tollvanderwick for any QF product, a new one with the default locations will be written.";

juce::File getSettingsFolder()
{
    return getCommonDataFolder().getChildFile (ProductInfo::makerFolderName);
}

juce::File getSettingsFile (const juce::File& settingsFolder)
{
    return settingsFolder.getChildFile (fileName);
}

static bool isValidUtf8 (const juce::uint8* data, size_t size)
{
    size_t i = 0;

    while (i < size)
    {
        const auto c = data[i];

        if (c < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        juce::uint32 codePoint = 0;

        if ((c & 0xe0) == 0xc0)
        {
            extra = 1;
            codePoint = c & 0x1f;
        }
        else if ((c & 0xf0) == 0xe0)
        {
            extra = 2;
            codePoint = c & 0x0f;
        }
        else if ((c & 0xf8) == 0xf0)
        {
            extra = 3;
            codePoint = c & 0x07;
        }
        else
        {
            return false;
        }

        if (i + (size_t) extra >= size)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = data[i + (size_t) k];

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3f);
        }

        static const juce::uint32 smallest[] = { 0, 0x80, 0x800, 0x10000 };

        if (codePoint < smallest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

// Counts how deeply elements nest, so that the recursive parser never sees
// more levels than a settings file could sensibly have.
static bool isNestingShallow (const char* text, size_t size)
{
    int depth = 0;

    for (size_t i = 0; i < size; ++i)
    {
        if (text[i] == '<' && i + 1 < size)
        {
            const auto next = text[i + 1];

            if (next == '/')
                depth = juce::jmax (0, depth - 1);
            else if (next != '?' && next != '!')
                if (++depth > maximumNestingDepth)
                    return false;
        }
        else if (text[i] == '/' && i + 1 < size && text[i + 1] == '>')
        {
            depth = juce::jmax (0, depth - 1);
        }
    }

    return true;
}

bool isAcceptableText (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    return (juce::int64) bytes.getSize() <= maximumFileSize
           && isValidUtf8 (data, bytes.getSize())
           && isNestingShallow (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> read (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maximumFileSize)
        return {};

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || ! isAcceptableText (bytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));
}

juce::StringArray getFolderPaths (const juce::File (&folders)[PluginFormat::count])
{
    juce::StringArray paths;

    for (const auto& folder : folders)
        paths.add (folder.getFullPathName());

    return paths;
}

juce::StringArray getDefaultFolderPaths()
{
    juce::StringArray paths;

    for (int i = 0; i < PluginFormat::count; ++i)
        paths.add (getDefaultPluginFolder (i).getFullPathName());

    return paths;
}

std::unique_ptr<juce::XmlElement> createDefault (const juce::StringArray& folderPaths)
{
    auto element = std::make_unique<juce::XmlElement> (rootTag);
    element->setAttribute (noteAttribute, noteText);

    for (auto index : { PluginFormat::CLAP, PluginFormat::VST3, PluginFormat::AAX })
        element->setAttribute (PluginFormat::get (index).settingsKey, folderPaths[index]);

    return element;
}

bool write (const juce::XmlElement& element, const juce::File& file)
{
    // Without the maker's folder every folder the user picks would be lost.
    if (! file.getParentDirectory().createDirectory())
        return false;

    return element.writeTo (file, {});
}

void loadOrCreate (const juce::File& file, juce::File (&formatFolders)[PluginFormat::count])
{
    if (file.getFullPathName().isEmpty())
        return;

    if (! file.existsAsFile())
    {
        if (! file.exists())
            write (*createDefault (getFolderPaths (formatFolders)), file);

        return;
    }

    const auto element = read (file);

    if (element == nullptr)
        return;

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        const auto text = element->getStringAttribute (PluginFormat::get (i).settingsKey);
        formatFolders[i] = text.isEmpty() ? juce::File() : juce::File (text);

        if (formatFolders[i].getFullPathName().isNotEmpty() && ! pathExists (formatFolders[i]))
            formatFolders[i].createDirectory();
    }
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
        element = createDefault (defaultFolderPaths);

    if (element == nullptr)
        return false;

    element->setAttribute (settingsKey, folderPath);
    return write (*element, file);
}
} // namespace SettingsFile
