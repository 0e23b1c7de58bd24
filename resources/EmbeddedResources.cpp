#include "resources/EmbeddedResources.h"

#include "BinaryArchives.h"
#include "BinaryData.h"

namespace EmbeddedResources
{
namespace
{
    struct FormatFiles
    {
        InstallEngine::Archive archive;
        File icon;
    };

    const FormatFiles& getFiles (int formatIndex)
    {
        static const FormatFiles files[PluginFormat::count] = {
            { { BinaryData::vst3_zip, (size_t) BinaryData::vst3_zipSize, true }, { BinaryData::icon_vst3_svg, (size_t) BinaryData::icon_vst3_svgSize } },
            { { BinaryData::clap_zip, (size_t) BinaryData::clap_zipSize, true }, { BinaryData::icon_clap_svg, (size_t) BinaryData::icon_clap_svgSize } },
            { { BinaryData::aax_zip, (size_t) BinaryData::aax_zipSize, true }, { BinaryData::icon_aax_svg, (size_t) BinaryData::icon_aax_svgSize } },
        };

        jassert (formatIndex >= 0 && formatIndex < PluginFormat::count);
        return files[juce::jlimit (0, PluginFormat::count - 1, formatIndex)];
    }
} // namespace

InstallEngine::Archive getFormatArchive (int formatIndex) { return getFiles (formatIndex).archive; }

File getFormatIcon (int formatIndex) { return getFiles (formatIndex).icon; }

std::array<InstallEngine::Archive, PluginFormat::count> getFormatArchives()
{
    std::array<InstallEngine::Archive, PluginFormat::count> archives;

    for (int i = 0; i < PluginFormat::count; ++i)
        archives[(size_t) i] = getFormatArchive (i);

    return archives;
}
} // namespace EmbeddedResources
