#pragma once

#include "installer/core/PluginFormat.h"

#include <array>
#include <juce_core/juce_core.h>

/** The installer's command line against the tools a script would otherwise
    run, each side timed as whole processes from the first exec to the last
    exit, start-up included.
*/
namespace WholeProcessBench
{
/** Medians of whole runs over the three formats, and each side's peak resident size. */
struct Result
{
    int runs = 0;
    double installer = 0, bsdtar = 0, unzip = 0, floor = 0; ///< seconds, wall
    double installerCpu = 0, bsdtarCpu = 0, unzipCpu = 0, floorCpu = 0; ///< seconds of CPU, user and system, all the side's processes
    double baseline = 0, baselineCpu = 0; ///< the installer compared with, when given; 0 otherwise
    juce::int64 installerPeak = 0, bsdtarPeak = 0, unzipPeak = 0, floorPeak = 0; ///< the largest process of the side, bytes
    juce::String error; ///< why a side failed, empty when all ran
};

/** Each round, in rotating order: `qf_installer --install all` into fresh
    folders (a private home, no display); three `bsdtar -xf` processes; three
    `unzip -q` processes; the peers' output then synced with `sync -f`;
    qf_durable_floor, the C loop doing the installer's durable work. The
    archives are the ones the installer embeds, and every side writes into
    fresh folders of the same file system, deleted after its timing. The
    peaks come from an untimed first round run under qf_peak_rss. Over old
    bundles, each side first fills its folders once, untimed, and is then
    timed replacing what it wrote. A baseline installer (another build, e.g.
    before a change) takes its turns beside them; unzip may be left out.
*/
Result measure (const juce::File& installer,
                const juce::File& peakRssHelper,
                const std::array<juce::File, PluginFormat::count>& archives,
                int runs,
                bool overOldBundles,
                const juce::File& durableFloor,
                const juce::File& baselineInstaller = {},
                bool withUnzip = true);
} // namespace WholeProcessBench
