// libFuzzer target for reading the shared settings file: any bytes as the file. A file the
// guards refuse must give nothing; one they accept goes to JUCE's parser, which must neither
// crash nor nest deeper than the guards allow. Whatever is read must survive the settings
// panel's save: the element written back is accepted again and keeps every root attribute.
// build_fuzzers.sh next to this file builds it.

#include "settings/SettingsFile.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
juce::File scratchFile;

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

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The file lives in a private folder below TMPDIR, never in the user's settings.
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base == '/' ? base : "/tmp") + "/fuzz_settings_XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    scratchFile = juce::File (juce::String (pattern)).getChildFile (SettingsFile::fileName);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    const bool acceptable = SettingsFile::isAcceptableText (bytes);

    check (scratchFile.replaceWithData (data, size));
    const auto element = SettingsFile::read (scratchFile);

    // read() must never hand the parser a text the guards refuse.
    check (acceptable || element == nullptr);

    if (element == nullptr)
        return 0;

    check (getDepth (*element) <= SettingsFile::maximumNestingDepth);

    juce::MemoryOutputStream written;
    element->writeTo (written, {});

    if ((juce::int64) written.getDataSize() > SettingsFile::maximumFileSize)
        return 0;

    const auto writtenBytes = written.getMemoryBlock();
    check (SettingsFile::isAcceptableText (writtenBytes));

    const auto reread = juce::parseXML (written.toUTF8());
    check (reread != nullptr && sameRootAttributes (*element, *reread));
    return 0;
}
