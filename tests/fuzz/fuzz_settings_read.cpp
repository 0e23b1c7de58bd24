// libFuzzer target for reading the shared settings file: any bytes as its content. A file the
// guards refuse must give nothing; one they accept goes to JUCE's parser, which must neither
// crash nor nest deeper than the guards allow. Whatever is read must survive the settings
// panel's save: the element written back is accepted again and keeps every root attribute.
// tools/test-reliability.sh builds it (QF_BUILD_FUZZERS) and runs it.

#include "settings/SettingsCheck.h"
#include "settings/SettingsText.h"

namespace
{
void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}

bool sameRootAttributes (const juce::XmlElement& a, const juce::XmlElement& b)
{
    if (a.getNumAttributes() != b.getNumAttributes())
        return false;

    for (int i = 0; i < a.getNumAttributes(); ++i)
        if (a.getAttributeName (i) != b.getAttributeName (i) || a.getAttributeValue (i) != b.getAttributeValue (i))
            return false;

    return true;
}

// Walked without recursion, unlike the parser whose depth it checks.
int getDepth (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };

    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, depth);

        // Text is held as child elements, but the parser reads it without recursing.
        for (auto* child = element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            if (! child->isTextElement())
                pending.push_back ({ child, depth + 1 });
    }

    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    const bool acceptable = SettingsCheck::isAcceptableText (bytes);

    const auto element = SettingsText::parse (bytes);

    // parse() must never hand the parser a text the guards refuse.
    check (acceptable || element == nullptr);

    if (element == nullptr)
        return 0;

    check (getDepth (*element) <= SettingsCheck::maximumNestingDepth);

    juce::MemoryOutputStream written;
    element->writeTo (written, {});

    if ((juce::int64) written.getDataSize() > SettingsCheck::maximumFileSize)
        return 0;

    const auto writtenBytes = written.getMemoryBlock();
    check (SettingsCheck::isAcceptableText (writtenBytes));

    const auto reread = juce::parseXML (written.toUTF8());
    check (reread != nullptr && sameRootAttributes (*element, *reread));
    return 0;
}
