#pragma once

#include <BinaryData.h>
#include <juce_core/juce_core.h>

#include <ostream>
#include <vector>

/** What each embedded plug-in archive holds: its entries in archive order and
    the bundle tree they extract to. The archive tests and the bundle-file tests
    read the same table.
*/
namespace EmbeddedArchiveCases
{
inline constexpr int anySize = -1; // the plug-in binaries: size not fixed here

struct ExpectedEntry
{
    const char* name;
    bool isDirectory;
    int size;
};

struct ArchiveCase
{
    const char* name;
    const char* data;
    int size;
    int expectedSize;
    std::vector<ExpectedEntry> entries;
    std::vector<juce::String> tree; // after extraction, as TestSupport::listTree gives it
    const char* binaryPath; // the plug-in binary inside the tree
};

inline const std::vector<ArchiveCase>& archiveCases()
{
    static const std::vector<ArchiveCase> cases {
        { "vst3",
          BinaryData::vst3_zip,
          BinaryData::vst3_zipSize,
          10862314,
          { { "Fernwick4.vst3\\Contents\\", true, 0 },
            { "Fernwick4.vst3\\desktop.ini", false, 80 },
            { "Fernwick4.vst3\\Plugin.ico", false, anySize },
            { "Fernwick4.vst3\\Contents\\Resources\\moduleinfo.json", false, anySize },
            { "Fernwick4.vst3\\Contents\\x86_64-win\\Fernwick4.vst3", false, anySize } },
          { "Fernwick4.vst3/",
            "Fernwick4.vst3/Contents/",
            "Fernwick4.vst3/Contents/Resources/",
            "Fernwick4.vst3/Contents/Resources/moduleinfo.json",
            "Fernwick4.vst3/Contents/x86_64-win/",
            "Fernwick4.vst3/Contents/x86_64-win/Fernwick4.vst3",
            "Fernwick4.vst3/Plugin.ico",
            "Fernwick4.vst3/desktop.ini" },
          "Fernwick4.vst3/Contents/x86_64-win/Fernwick4.vst3" },
        { "clap",
          BinaryData::clap_zip,
          BinaryData::clap_zipSize,
          10706277,
          { { "Fernwick4.clap", false, anySize } },
          { "Fernwick4.clap" },
          "Fernwick4.clap" },
        { "aax",
          BinaryData::aax_zip,
          BinaryData::aax_zipSize,
          10765367,
          { { "Fernwick4.aaxplugin\\Contents\\", true, 0 },
            { "Fernwick4.aaxplugin\\desktop.ini", false, 80 },
            { "Fernwick4.aaxplugin\\Plugin.ico", false, anySize },
            { "Fernwick4.aaxplugin\\Contents\\x64\\Fernwick4.aaxplugin", false, anySize } },
          { "Fernwick4.aaxplugin/",
            "Fernwick4.aaxplugin/Contents/",
            "Fernwick4.aaxplugin/Contents/x64/",
            "Fernwick4.aaxplugin/Contents/x64/Fernwick4.aaxplugin",
            "Fernwick4.aaxplugin/Plugin.ico",
            "Fernwick4.aaxplugin/desktop.ini" },
          "Fernwick4.aaxplugin/Contents/x64/Fernwick4.aaxplugin" },
    };
    return cases;
}

inline void PrintTo (const ArchiveCase& c, std::ostream* os) { *os << c.name; }
} // namespace EmbeddedArchiveCases
