#include "settings/SettingsCheck.h"

namespace SettingsCheck
{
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
} // namespace SettingsCheck
