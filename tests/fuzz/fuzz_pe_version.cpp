// libFuzzer target for the PE version reader: any bytes must give either an empty text or
// four decimal numbers joined by dots, without a crash or a read out of bounds.
// tools/test-reliability.sh builds it (QF_BUILD_FUZZERS) and runs it.

#include "platform/PeVersion.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    const auto version = readPeFileVersion (stream);

    if (version.isNotEmpty())
    {
        const auto parts = juce::StringArray::fromTokens (version, ".", {});

        if (parts.size() != 4 || ! version.containsOnly ("0123456789."))
            __builtin_trap();

        for (const auto& part : parts)
            if (part.isEmpty() || part.getIntValue() > 65535)
                __builtin_trap();
    }

    return 0;
}
