/*
 * Measures what finding installed plug-ins costs the installer's screen. One function times
 * version reads of a small and a large file. The other installs the bundles into a scratch folder
 * through InstallEngine, then times paints of a real MainComponent whose folders point at those
 * bundles or at empty ones. Both swap the order of their two cases from round to round and report
 * medians. A failed check sets error and returns early, leaving the timings at 0.
 */
#include "ScreenBench.h"

#include "BenchTiming.h"
#include "installer/MainComponent.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "platform/FileVersion.h"

namespace ScreenBench
{
// Each batch adds one sample per file: at 500 reads a batch, 21 batches make 10,500 timed reads of
// each file.
static constexpr int batches = 21;

VersionTimes measureVersionReading (const juce::File& smallFile, const juce::File& largeFile)
{
    VersionTimes times;
    times.smallBytes = smallFile.getSize();
    times.largeBytes = largeFile.getSize();

    // An unreadable version would mean timing the failure path instead of a full read, so both
    // files are tried before the clock starts.
    if (readPluginFileVersion (smallFile).isEmpty() || readPluginFileVersion (largeFile).isEmpty())
    {
        times.error = "version reading: the plug-in files have no readable version";
        return times;
    }

    constexpr int readsPerBatch = 500;
    std::vector<double> small, large;

    for (int batch = 0; batch < batches; ++batch)
    {
        for (int which = 0; which < 2; ++which)
        {
            // Batch 0 reads the small file first, batch 1 the large one, so a drift in the
            // machine's speed does not always hit the same file.
            const auto& file = (which + batch) % 2 == 0 ? smallFile : largeFile;
            const auto start = BenchTiming::now();

            for (int i = 0; i < readsPerBatch; ++i)
                readPluginFileVersion (file);

            // file refers to one of the two parameters, so its address tells which list takes the
            // sample.
            const auto perRead = (BenchTiming::now() - start) / readsPerBatch;
            (&file == &smallFile ? small : large).push_back (perRead);
        }
    }

    times.small = BenchTiming::median (small);
    times.large = BenchTiming::median (large);
    return times;
}

//==============================================================================
PaintTimes measurePaint (const InstallBench::ArchiveSet& archives)
{
    PaintTimes times;
    const BenchTiming::ScratchFolder scratch ("qf_bench_paint");
    const auto productName = makeRunTimeProductName (productText (ProductInfo::productName));
    std::array<juce::File, PluginFormat::count> empty, installed, bundles;
    std::array<bool, PluginFormat::count> selected;
    selected.fill (true);

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        const auto name = PluginFormat::get (i).formatName;
        // Only the empty folders are created here; installBundle makes the parent folder of each
        // bundle itself.
        empty[(size_t) i] = scratch.get().getChildFile ("none").getChildFile (name);
        installed[(size_t) i] = scratch.get().getChildFile ("all").getChildFile (name);
        empty[(size_t) i].createDirectory();
        bundles[(size_t) i] = makeBundleFile (installed[(size_t) i], productName, i);
    }

    // runPass clears the entries of selected as it goes, so the array is all false afterwards.
    if (! InstallEngine::runPass (selected, bundles, archives.getArchives(), false).succeeded())
    {
        times.error = "paint: installing the three formats failed";
        return times;
    }

    MainComponent screen (std::make_unique<InstallerModel> (InstallerModel::getMachineSetup()));
    juce::Image image (juce::Image::ARGB, 600, 600, true);

    const auto useFolders = [&screen] (const std::array<juce::File, PluginFormat::count>& folders)
    {
        for (int i = 0; i < PluginFormat::count; ++i)
            screen.onPathChanged (PluginFormat::get (i).settingsKey, folders[(size_t) i].getFullPathName());
    };

    useFolders (installed);

    // Without this check a failed detection would time two empty screens and give a believable
    // ratio near 1. It looks at format 0 only, and a bundle whose version does not start with 4.2
    // stops the run here.
    if (! screen.detectInstallState (0).version.startsWith ("4.2"))
    {
        times.error = "paint: the installed VST3 bundle was not detected";
        return times;
    }

    // Short batches, the two kinds side by side in each round, so that the
    // machine's load changes little between the two halves of a round: the
    // ratio is the median of the rounds' ratios.
    constexpr int paintRounds = 101;
    constexpr int paintsPerBatch = 5;
    std::vector<double> none, all, ratios, detection;

    // One round first, untimed: glyphs and paths cached as in a running program.
    for (int round = -1; round < paintRounds; ++round)
    {
        double seconds[2] = {};

        for (int which = 0; which < 2; ++which)
        {
            // Round 0 paints the installed folders first, round 1 the empty ones. In round -1 the
            // remainder is -1 and then 0, so the empty ones come first.
            const bool withAll = (which + round) % 2 == 0;
            useFolders (withAll ? installed : empty);

            // Untimed: the first paint after a folder change makes the paths anew,
            // which a running screen does only when the user picks a folder.
            {
                juce::Graphics g (image);
                screen.paint (g);
            }

            const auto start = BenchTiming::now();

            for (int i = 0; i < paintsPerBatch; ++i)
            {
                juce::Graphics g (image);
                screen.paint (g);
            }

            seconds[withAll ? 1 : 0] = (BenchTiming::now() - start) / paintsPerBatch;
        }

        if (round >= 0)
        {
            none.push_back (seconds[0]);
            all.push_back (seconds[1]);
            ratios.push_back (seconds[1] / seconds[0]);
        }

        // Even rounds end on the empty folders, so the installed ones are set again, and one
        // untimed pass follows the change before detection is timed.
        useFolders (installed);

        for (int format = 0; format < PluginFormat::count; ++format)
            screen.detectInstallState (format);

        const auto start = BenchTiming::now();

        for (int i = 0; i < paintsPerBatch; ++i)
            for (int format = 0; format < PluginFormat::count; ++format)
                screen.detectInstallState (format);

        // Divided by the passes but not by the formats: a sample is the time to detect all formats
        // once.
        detection.push_back ((BenchTiming::now() - start) / paintsPerBatch);
    }

    times.none = BenchTiming::median (none);
    times.all = BenchTiming::median (all);
    times.ratio = BenchTiming::median (ratios);
    times.detection = BenchTiming::median (detection);
    return times;
}
} // namespace ScreenBench
