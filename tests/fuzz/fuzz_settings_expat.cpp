// libFuzzer target: the settings file's safety check against expat, a full XML parser, on any
// bytes. A document expat accepts (no DTD, within the size and depth limits) must pass the
// check and read with JUCE to the same root name and attributes; one expat finds cut short or
// badly nested must be refused; and every document the check passes must read with JUCE (a
// hang is a libFuzzer timeout). A few well-formed forms are refused on purpose, because JUCE
// reads them wrongly or not at all; they are recognised below and left out of the first rule.
// tools/test-reliability.sh builds it (QF_BUILD_FUZZERS) and runs it.

#include "settings/SettingsCheck.h"
#include "settings/SettingsText.h"

#include <expat.h>
#include <string>
#include <vector>

namespace
{
void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}

bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// expat turns each literal tab, line feed and carriage return (a CR LF as one) in a value
// into a space; JUCE keeps them. Runs of white space are compared as one space.
std::string normalised (const std::string& value)
{
    std::string result;

    for (auto c : value)
    {
        if (isSpace (c))
        {
            if (result.empty() || result.back() != ' ')
                result += ' ';
        }
        else
        {
            result += c;
        }
    }

    return result;
}

bool hasNonAscii (const char* text)
{
    for (; *text != 0; ++text)
        if ((unsigned char) *text >= 0x80)
            return true;

    return false;
}

// A character reference in more digits than JUCE reads (8 hex, 12 decimal; well-formed with
// leading zeros).
bool hasLongReference (const char* text, size_t size)
{
    for (size_t i = 0; i + 1 < size; ++i)
    {
        if (text[i] != '&' || text[i + 1] != '#')
            continue;

        auto j = i + 2;
        const bool hex = j < size && text[j] == 'x';
        j += hex ? 1 : 0;
        const auto first = j;

        while (j < size && (hex ? std::isxdigit ((unsigned char) text[j]) : std::isdigit ((unsigned char) text[j])))
            ++j;

        if (j - first > (hex ? 8u : 12u))
            return true;
    }

    return false;
}

struct Observed
{
    XML_Parser parser = nullptr;
    const char* data = nullptr;

    int depth = 0, deepest = 0;
    bool hasDoctype = false;
    bool hasNonAsciiName = false;
    bool hasLongReference = false;
    bool afterInstruction = false; // inside an element, with only white space and comments since
    bool hasTextAfterInstruction = false;

    bool rootSeen = false;
    std::string rootName;
    std::vector<std::pair<std::string, std::string>> rootAttributes;

    std::pair<const char*, size_t> rawEvent() const
    {
        const auto index = XML_GetCurrentByteIndex (parser);
        const auto count = XML_GetCurrentByteCount (parser);
        return { data + index, (size_t) std::max (count, 0) };
    }
};

void XMLCALL startElement (void* user, const XML_Char* name, const XML_Char** attributes)
{
    auto& o = *static_cast<Observed*> (user);
    o.afterInstruction = false;
    o.deepest = std::max (o.deepest, ++o.depth);
    o.hasNonAsciiName = o.hasNonAsciiName || hasNonAscii (name);

    const auto [raw, size] = o.rawEvent();
    o.hasLongReference = o.hasLongReference || hasLongReference (raw, size);

    for (auto** a = attributes; *a != nullptr; a += 2)
        o.hasNonAsciiName = o.hasNonAsciiName || hasNonAscii (a[0]);

    if (o.rootSeen)
        return;

    o.rootSeen = true;
    o.rootName = name;

    for (auto** a = attributes; *a != nullptr; a += 2)
        o.rootAttributes.emplace_back (a[0], a[1]);
}

void XMLCALL endElement (void* user, const XML_Char*)
{
    auto& o = *static_cast<Observed*> (user);
    o.afterInstruction = false;
    --o.depth;
}

void XMLCALL characters (void* user, const XML_Char*, int)
{
    auto& o = *static_cast<Observed*> (user);
    const auto [raw, size] = o.rawEvent();
    o.hasLongReference = o.hasLongReference || hasLongReference (raw, size);

    if (! o.afterInstruction)
        return;

    for (size_t i = 0; i < size; ++i)
        if (! isSpace (raw[i]))
            o.hasTextAfterInstruction = true;
}

void XMLCALL instruction (void* user, const XML_Char*, const XML_Char*)
{
    auto& o = *static_cast<Observed*> (user);
    o.afterInstruction = o.depth > 0;
}

void XMLCALL cdataStart (void* user) { static_cast<Observed*> (user)->afterInstruction = false; }

void XMLCALL doctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<Observed*> (user)->hasDoctype = true;
}

bool isCutShortOrBadlyNested (XML_Error error)
{
    return error == XML_ERROR_NO_ELEMENTS || error == XML_ERROR_UNCLOSED_TOKEN || error == XML_ERROR_PARTIAL_CHAR
           || error == XML_ERROR_TAG_MISMATCH || error == XML_ERROR_JUNK_AFTER_DOC_ELEMENT
           || error == XML_ERROR_UNCLOSED_CDATA_SECTION;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    const bool acceptable = SettingsCheck::isAcceptableText (bytes);

    Observed o;
    o.data = reinterpret_cast<const char*> (data);
    o.parser = XML_ParserCreate ("UTF-8");
    XML_SetUserData (o.parser, &o);
    XML_SetElementHandler (o.parser, startElement, endElement);
    XML_SetCharacterDataHandler (o.parser, characters);
    XML_SetProcessingInstructionHandler (o.parser, instruction);
    XML_SetStartCdataSectionHandler (o.parser, cdataStart);
    XML_SetStartDoctypeDeclHandler (o.parser, doctype);

    const bool expatAccepts = XML_Parse (o.parser, o.data, (int) size, 1) == XML_STATUS_OK;
    const auto error = XML_GetErrorCode (o.parser);
    XML_ParserFree (o.parser);

    if (! expatAccepts && isCutShortOrBadlyNested (error))
        check (! acceptable);

    const auto element = acceptable ? SettingsText::parse (bytes) : nullptr;
    check (! acceptable || element != nullptr);

    const bool mustPass = expatAccepts && ! o.hasDoctype && (juce::int64) size <= SettingsCheck::maximumFileSize
                          && o.deepest <= SettingsCheck::maximumNestingDepth && ! o.hasNonAsciiName
                          && ! o.hasLongReference && ! o.hasTextAfterInstruction;

    if (! mustPass)
        return 0;

    check (acceptable);
    check (element->getTagName().toStdString() == o.rootName);
    check (element->getNumAttributes() == (int) o.rootAttributes.size());

    for (int i = 0; i < element->getNumAttributes(); ++i)
    {
        check (element->getAttributeName (i).toStdString() == o.rootAttributes[(size_t) i].first);
        check (normalised (element->getAttributeValue (i).toStdString()) == normalised (o.rootAttributes[(size_t) i].second));
    }

    return 0;
}
