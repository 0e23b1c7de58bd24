#pragma once

#include "../TestSupport.h"

#include <BinaryArchives.h>
#include <juce_core/juce_core.h>

#include <ostream>
#include <vector>

/** What each embedded plug-in archive holds: its entries in archive order and
    the bundle tree they extract to. The archive tests and the bundle-file tests
    read the same table. The layout is the same for every product, with the
    product's name in it; the archives' sizes are the demo product's own.
*/
namespace EmbeddedArchiveCases
{
inline constexpr int anySize = -1; // the plug-in binaries: size not fixed here

struct ExpectedEntry
{
    juce::String name;
    bool isDirectory;
    int size;
};

struct ArchiveCase
{
    const char* name;
    const char* data;
    int size;
    int expectedSize; // the demo product's archive
    std::vector<ExpectedEntry> entries;
    std::vector<juce::String> tree; // after extraction, as TestSupport::listTree gives it
    juce::String binaryPath; // the plug-in binary inside the tree
};

inline const std::vector<ArchiveCase>& archiveCases()
{
    const auto n = TestSupport::runTimeProductName(); // "Fernwick4" in the demo product
    static const std::vector<ArchiveCase> cases {
        { "vst3",
          BinaryData::vst3_zip,
          BinaryData::vst3_zipSize,
          10862314,
          { { n + ".vst3\\Contents\\", true, 0 },
            { n + ".vst3\\desktop.ini", false, 80 },
            { n + ".vst3\\Plugin.ico", false, anySize },
            { n + ".vst3\\Contents\\Resources\\moduleinfo.json", false, anySize },
            { n + ".vst3\\Contents\\x86_64-win\\" + n + ".vst3", false, anySize } },
          { n + ".vst3/",
            n + ".vst3/Contents/",
            n + ".vst3/Contents/Resources/",
            n + ".vst3/Contents/Resources/moduleinfo.json",
            n + ".vst3/Contents/x86_64-win/",
            n + ".vst3/Contents/x86_64-win/" + n + ".vst3",
            n + ".vst3/Plugin.ico",
            n + ".vst3/desktop.ini" },
          n + ".vst3/Contents/x86_64-win/" + n + ".vst3" },
        { "clap",
          BinaryData::clap_zip,
          BinaryData::clap_zipSize,
          10706277,
          { { n + ".clap", false, anySize } },
          { n + ".clap" },
          n + ".clap" },
        { "aax",
          BinaryData::aax_zip,
          BinaryData::aax_zipSize,
          10765367,
          { { n + ".aaxplugin\\Contents\\", true, 0 },
            { n + ".aaxplugin\\desktop.ini", false, 80 },
            { n + ".aaxplugin\\Plugin.ico", false, anySize },
            { n + ".aaxplugin\\Contents\\x64\\" + n + ".aaxplugin", false, anySize } },
          { n + ".aaxplugin/",
            n + ".aaxplugin/Contents/",
            n + ".aaxplugin/Contents/x64/",
            n + ".aaxplugin/Contents/x64/" + n + ".aaxplugin",
            n + ".aaxplugin/Plugin.ico",
            n + ".aaxplugin/desktop.ini" },
          n + ".aaxplugin/Contents/x64/" + n + ".aaxplugin" },
    };
    return cases;
}

inline void PrintTo (const ArchiveCase& c, std::ostream* os) { *os << c.name; }
} // namespace EmbeddedArchiveCases
