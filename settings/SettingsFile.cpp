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

// JUCE's parser recurses once per element and consumes one '<' for each, so a
// file nests no deeper than it has tags: counting every '<' that can open an
// element bounds the recursion whatever the parser makes of the rest (a "/>" or
// "</" inside a value or a comment closes nothing).
static bool hasFewTags (const char* text, size_t size)
{
    int tags = 0;

    for (size_t i = 0; i < size; ++i)
        if (text[i] == '<' && (i + 1 >= size || (text[i + 1] != '/' && text[i + 1] != '?' && text[i + 1] != '!')))
            if (++tags > maximumNestingDepth)
                return false;

    return true;
}

static bool startsWith (const char* text, size_t size, size_t i, const char* prefix)
{
    const auto length = std::strlen (prefix);
    return i + length <= size && std::memcmp (text + i, prefix, length) == 0;
}

// Inside an element JUCE's parser steps over a processing instruction and then
// rolls back to it to read text, for ever: only the prolog may hold one (the XML
// declaration), so any "<?" after the first element's '<' is refused.
static bool hasInstructionsOnlyInProlog (const char* text, size_t size)
{
    bool inElement = false;

    for (size_t i = 0; i + 1 < size; ++i)
    {
        if (text[i] != '<')
            continue;

        if (text[i + 1] == '?')
        {
            if (inElement)
                return false;
        }
        else if (text[i + 1] != '!')
        {
            inElement = true;
        }
    }

    return true;
}

// A document type declaration is refused: JUCE expands its entities without
// bounds (one that names itself recurses until the stack is gone), and no
// settings file has one. Comments and CDATA sections are the only other "<!".
static bool hasNoDeclarations (const char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (text[i] == '<' && i + 1 < size && text[i + 1] == '!'
            && ! startsWith (text, size, i, "<!--") && ! startsWith (text, size, i, "<![CDATA["))
            return false;

    return true;
}

static bool isDigit (char c) { return c >= '0' && c <= '9'; }
static bool isHexDigit (char c) { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

static bool isEntityNameChar (char c)
{
    return isDigit (c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == '.' || c == ':';
}

// Every '&' must begin a whole reference ending in ';': JUCE reads a character
// reference cut short at the end of the text one character past the end, and
// hands an unknown entity name that holds markup back to the element parser.
static bool hasWholeReferences (const char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (text[i] != '&')
            continue;

        auto j = i + 1;
        bool (*isPartOfReference) (char) = isEntityNameChar;

        if (j < size && text[j] == '#')
        {
            ++j;
            isPartOfReference = isDigit;

            if (j < size && (text[j] == 'x' || text[j] == 'X'))
            {
                ++j;
                isPartOfReference = isHexDigit;
            }
        }

        const auto first = j;

        while (j < size && isPartOfReference (text[j]))
            ++j;

        if (j == first || j >= size || text[j] != ';')
            return false;

        i = j;
    }

    return true;
}

bool isAcceptableText (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto* text = static_cast<const char*> (bytes.getData());
    return (juce::int64) bytes.getSize() <= maximumFileSize
           && isValidUtf8 (data, bytes.getSize())
           && hasFewTags (text, bytes.getSize())
           && hasNoDeclarations (text, bytes.getSize())
           && hasInstructionsOnlyInProlog (text, bytes.getSize())
           && hasWholeReferences (text, bytes.getSize());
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

        if ((juce::int64) bytes.getSize() > maximumFileSize)
            return false;
    }

    return in.getStatus().wasOk();
}

std::unique_ptr<juce::XmlElement> read (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maximumFileSize)
        return {};

    juce::MemoryBlock bytes;

    if (! loadWholeFile (file, bytes) || ! isAcceptableText (bytes))
        return {};

    // A byte order mark, as editors may write, is skipped as JUCE's parser does for a file;
    // given as text, the parser would take it for content and find no element.
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto skip = bytes.getSize() >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text) ? 3 : 0;

    return juce::parseXML (juce::String::fromUTF8 (text + skip, (int) bytes.getSize() - skip));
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
