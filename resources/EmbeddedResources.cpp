/*
 * Turns a format index into views of that format's embedded archive and icon, both taken from one
 * generated row, so the two cannot come from different formats.
 */
#include "resources/EmbeddedResources.h"

#include "resources/EmbeddedFormatFiles.h"

namespace EmbeddedResources
{
namespace
{
    // The generated rows name each format's files as the format table gives them.
    const EmbeddedFormatFiles::Row& getFiles (int formatIndex)
    {
        // A debug build asserts on a bad index; the clamp then keeps the read inside the table:
        // with three formats, -1 gives row 0 and 7 gives row 2.
        jassert (formatIndex >= 0 && formatIndex < PluginFormat::count);
        return EmbeddedFormatFiles::getRows()[juce::jlimit (0, PluginFormat::count - 1, formatIndex)];
    }
} // namespace

InstallEngine::Archive getFormatArchive (int formatIndex)
{
    const auto& files = getFiles (formatIndex);
    return { files.archive, (size_t) files.archiveSize, true };
}

File getFormatIcon (int formatIndex)
{
    const auto& files = getFiles (formatIndex);
    return { files.icon, (size_t) files.iconSize };
}

std::array<InstallEngine::Archive, PluginFormat::count> getFormatArchives()
{
    std::array<InstallEngine::Archive, PluginFormat::count> archives;

    for (int i = 0; i < PluginFormat::count; ++i)
        archives[(size_t) i] = getFormatArchive (i);

    return archives;
}
} // namespace EmbeddedResources
