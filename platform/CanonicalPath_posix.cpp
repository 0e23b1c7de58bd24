/*
 * Climbs from the path towards the root until realpath resolves a folder that exists, then appends
 * the levels it climbed past.
 */
#include "platform/CanonicalPath.h"

#include <climits>
#include <cstdlib>

juce::String getCanonicalPath (const juce::File& path)
{
    juce::StringArray rest;

    for (auto existing = path; existing.getFullPathName().isNotEmpty(); existing = existing.getParentDirectory())
    {
        if (char* resolved = realpath (existing.getFullPathName().toRawUTF8(), nullptr))
        {
            auto canonical = juce::String::fromUTF8 (resolved);
            std::free (resolved);

            // For /a/b/c with only /a there, rest is {b, c}; the trim keeps a root "/" from giving
            // "//b".
            for (const auto& level : rest)
                canonical = canonical.trimCharactersAtEnd ("/") + "/" + level;

            return canonical;
        }

        if (existing.getParentDirectory() == existing)
            break;

        rest.insert (0, existing.getFileName());
    }

    return path.getFullPathName();
}
