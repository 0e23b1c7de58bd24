#include "settings/SettingsCheck.h"

#include <vector>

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

static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
static bool isDigit (char c) { return c >= '0' && c <= '9'; }
static bool isLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// ASCII only: for other characters the parser asks the C library, whose answer
// depends on the locale, so where it ends a name could differ from here.
static bool isNameStart (char c) { return isLetter (c) || c == '_' || c == ':'; }
static bool isNameChar (char c) { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

static int hexValue (char c)
{
    if (isDigit (c))
        return c - '0';

    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return -1;
}

namespace
{
    // One pass over the document, with the open elements on a stack of its own:
    // the scan itself never recurses, however the file nests.
    class Scanner
    {
    public:
        Scanner (const char* textToScan, size_t sizeOfText) : text (textToScan), size (sizeOfText) {}

        bool scanDocument()
        {
            if (startsWith ("\xef\xbb\xbf"))
                position += 3;

            // The XML declaration, only at the very start.
            if (startsWith ("<?xml") && (isSpace (peek (5)) || startsWith ("<?xml?>")) && ! instruction (true))
                return false;

            if (! miscellany() || ! element())
                return false;

            return miscellany() && position == size;
        }

    private:
        const char* text;
        size_t size;
        size_t position = 0;

        struct Name
        {
            size_t start, length;
        };

        std::vector<Name> openElements;

        char peek (size_t ahead = 0) const { return position + ahead < size ? text[position + ahead] : 0; }

        bool startsWith (const char* prefix) const
        {
            const auto length = std::strlen (prefix);
            return position + length <= size && std::memcmp (text + position, prefix, length) == 0;
        }

        void skipSpace()
        {
            while (position < size && isSpace (text[position]))
                ++position;
        }

        // Moves past the first terminator from here on, as the parser finds it.
        bool skipPast (const char* terminator)
        {
            const auto length = std::strlen (terminator);

            for (; position + length <= size; ++position)
            {
                if (std::memcmp (text + position, terminator, length) == 0)
                {
                    position += length;
                    return true;
                }
            }

            return false;
        }

        // Names of elements and attributes are ASCII; an instruction's target may be
        // any name, as the parser never reads it (it looks only for the "?>").
        bool name (Name& result, bool anyNonAscii = false)
        {
            const auto isAllowedOther = [anyNonAscii] (char c)
            { return anyNonAscii && (unsigned char) c >= 0x80; };

            if (! isNameStart (peek()) && ! isAllowedOther (peek()))
                return false;

            result.start = position;

            while (position < size && (isNameChar (text[position]) || isAllowedOther (text[position])))
                ++position;

            result.length = position - result.start;
            return true;
        }

        bool comment()
        {
            position += 4;
            return skipPast ("-->");
        }

        // "<?" target, then either "?>" or white space and any text up to "?>". The
        // target "xml" in any case is the declaration's alone.
        bool instruction (bool isDeclaration)
        {
            position += 2;
            Name target;

            if (! name (target, true))
                return false;

            const auto* t = text + target.start;
            const auto isXml = target.length == 3 && (t[0] | 0x20) == 'x' && (t[1] | 0x20) == 'm' && (t[2] | 0x20) == 'l';

            if (isXml != isDeclaration)
                return false;

            if (startsWith ("?>"))
            {
                position += 2;
                return true;
            }

            return isSpace (peek()) && skipPast ("?>");
        }

        // White space, comments and processing instructions: all that may stand
        // before and after the root element.
        bool miscellany()
        {
            for (;;)
            {
                skipSpace();

                if (startsWith ("<!--"))
                {
                    if (! comment())
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    if (! instruction (false))
                        return false;
                }
                else
                {
                    return true;
                }
            }
        }

        // One of the five predefined entities or a character reference of a
        // character, in no more digits than the parser reads (it takes 8 hex or 12
        // decimal digits and then misreads the rest).
        bool reference()
        {
            ++position;

            if (peek() != '#')
            {
                for (auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
                {
                    if (startsWith (entity))
                    {
                        position += std::strlen (entity);
                        return true;
                    }
                }

                return false;
            }

            ++position;
            const bool hex = peek() == 'x';
            const int base = hex ? 16 : 10;
            const size_t maximumDigits = hex ? 8 : 12;

            if (hex)
                ++position;

            juce::int64 value = 0;
            size_t digits = 0;

            for (; position < size && text[position] != ';'; ++position, ++digits)
            {
                const auto digit = hex ? hexValue (text[position]) : (isDigit (text[position]) ? text[position] - '0' : -1);

                if (digit < 0 || digits == maximumDigits)
                    return false;

                value = value * base + digit;
            }

            if (digits == 0 || position >= size)
                return false;

            ++position;
            return value > 0 && value <= 0x10ffff && ! (value >= 0xd800 && value <= 0xdfff);
        }

        // A quoted value: no '<', whole references. Control characters pass, as
        // JUCE writes them into values itself.
        bool attributeValue()
        {
            const auto quote = peek();

            if (quote != '"' && quote != '\'')
                return false;

            ++position;

            while (position < size)
            {
                const auto c = text[position];

                if (c == quote)
                {
                    ++position;
                    return true;
                }

                if (c == '<')
                    return false;

                if (c == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                {
                    ++position;
                }
            }

            return false;
        }

        enum class Tag
        {
            refused,
            empty,
            opened
        };

        Tag startTag()
        {
            ++position;
            Name tagName;

            if (! name (tagName))
                return Tag::refused;

            for (;;)
            {
                const auto before = position;
                skipSpace();

                if (startsWith ("/>"))
                {
                    position += 2;
                    return Tag::empty;
                }

                if (peek() == '>')
                {
                    ++position;
                    openElements.push_back (tagName);
                    return Tag::opened;
                }

                Name attributeName;

                if (position == before || ! name (attributeName))
                    return Tag::refused;

                skipSpace();

                if (peek() != '=')
                    return Tag::refused;

                ++position;
                skipSpace();

                if (! attributeValue())
                    return Tag::refused;
            }
        }

        bool endTag()
        {
            position += 2;
            Name tagName;

            if (! name (tagName))
                return false;

            const auto open = openElements.back();

            if (tagName.length != open.length || std::memcmp (text + tagName.start, text + open.start, open.length) != 0)
                return false;

            openElements.pop_back();
            skipSpace();

            if (peek() != '>')
                return false;

            ++position;
            return true;
        }

        bool element()
        {
            if (peek() != '<')
                return false;

            const auto root = startTag();

            if (root != Tag::opened)
                return root == Tag::empty;

            // Set by a processing instruction inside an element; only markup may come
            // next (after white space and comments): at text or a reference the parser
            // steps over the instruction, rolls back to it to read the text and steps
            // over it again, for ever.
            bool afterInstruction = false;

            while (! openElements.empty())
            {
                if (position >= size)
                    return false;

                if (peek() == '<')
                {
                    if (startsWith ("<!--"))
                    {
                        if (! comment())
                            return false;

                        continue;
                    }

                    if (startsWith ("<?"))
                    {
                        if (! instruction (false))
                            return false;

                        afterInstruction = true;
                        continue;
                    }

                    afterInstruction = false;

                    if (startsWith ("</"))
                    {
                        if (! endTag())
                            return false;
                    }
                    else if (startsWith ("<![CDATA["))
                    {
                        position += 9;

                        if (! skipPast ("]]>"))
                            return false;
                    }
                    else if (peek (1) == '!')
                    {
                        return false;
                    }
                    else
                    {
                        if (startTag() == Tag::refused || (int) openElements.size() > maximumNestingDepth)
                            return false;
                    }
                }
                else if (isSpace (peek()))
                {
                    ++position;
                }
                else
                {
                    if (afterInstruction)
                        return false;

                    if (peek() == '&')
                    {
                        if (! reference())
                            return false;
                    }
                    else if (startsWith ("]]>"))
                    {
                        return false;
                    }
                    else
                    {
                        ++position;
                    }
                }
            }

            return true;
        }
    };
} // namespace

bool isAcceptableText (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    // The parser reads the text up to its first NUL, so one would hide the rest.
    if ((juce::int64) size > maximumFileSize || size == 0 || std::memchr (text, 0, size) != nullptr
        || ! isValidUtf8 (data, size))
        return false;

    return Scanner (text, size).scanDocument();
}
} // namespace SettingsCheck
