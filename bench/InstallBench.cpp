/*
 * Times one install pass over the three archives by six contenders, and measures the memory the
 * engine's pass takes. measurePass runs the engine, the two command line tools with and without a
 * sync, and an in-memory inflate in rotating order, and reports medians. Memory is split over two
 * processes: measureMemory starts the bench executable again with --memory-child and parses the
 * two figures that runMemoryChild prints. Both sides, and the profiling loop, load an ArchiveSet
 * or name its folder, and write their output below a scratch folder that goes when they return.
 */
#include "InstallBench.h"

#include "BenchTiming.h"
#include "installer/core/Detection.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"

#include <zlib.h>

namespace InstallBench
{
// Indexed by format: the order must match the PluginFormat indices, because installWithEngine
// pairs bundle i with archive i.
static const char* const archiveNames[PluginFormat::count] = { "vst3.zip", "clap.zip", "aax.zip" };

// Stops at the first archive that is missing, unreadable or empty, which leaves the set partly
// filled; use it only after true.
bool ArchiveSet::load (const juce::File& folder)
{
    for (size_t i = 0; i < files.size(); ++i)
    {
        files[i] = folder.getChildFile (archiveNames[i]);

        if (! files[i].loadFileAsData (bytes[i]) || bytes[i].getSize() == 0)
            return false;
    }

    return true;
}

std::array<InstallEngine::Archive, PluginFormat::count> ArchiveSet::getArchives() const
{
    std::array<InstallEngine::Archive, PluginFormat::count> archives;

    for (size_t i = 0; i < archives.size(); ++i)
        archives[i] = { bytes[i].getData(), bytes[i].getSize() };

    return archives;
}

size_t ArchiveSet::getLargestSize() const
{
    size_t largest = 0;

    for (const auto& b : bytes)
        largest = juce::jmax (largest, b.getSize());

    return largest;
}

//==============================================================================
static juce::String getProductName()
{
    return makeRunTimeProductName (productText (ProductInfo::productName));
}

static bool installWithEngine (const ArchiveSet& archives, const std::array<juce::File, PluginFormat::count>& folders)
{
    std::array<bool, PluginFormat::count> selected;
    selected.fill (true);
    std::array<juce::File, PluginFormat::count> bundles;

    for (int i = 0; i < PluginFormat::count; ++i)
        bundles[(size_t) i] = makeBundleFile (folders[(size_t) i], getProductName(), i);

    return InstallEngine::runPass (selected, bundles, archives.getArchives(), false).succeeded();
}

// unzip says 1 ("warning") for the archives' backslash separators, which it maps to folders.
// Made durable as a careful script would: each output folder's file system synced after its archive.
static bool installWithTool (const ArchiveSet& archives, const std::array<juce::File, PluginFormat::count>& folders, bool useBsdtar, bool durable)
{
    for (size_t i = 0; i < folders.size(); ++i)
    {
        const auto archive = archives.files[i].getFullPathName().toStdString();
        const auto folder = folders[i].getFullPathName().toStdString();
        const auto run = useBsdtar ? BenchTiming::runChild ({ "bsdtar", "-xf", archive, "-C", folder })
                                   : BenchTiming::runChild ({ "unzip", "-o", "-q", archive, "-d", folder });

        // Any other code fails the contender, including the -1 that runChild gives for a tool that
        // could not be started.
        if (run.exitCode != 0 && ! (run.exitCode == 1 && ! useBsdtar))
            return false;

        if (durable && BenchTiming::runChild ({ "sync", "-f", folder }).exitCode != 0)
            return false;
    }

    return true;
}

static juce::uint32 readLE32 (const juce::uint8* p) { return juce::ByteOrder::littleEndianInt (p); }
static juce::uint32 readLE16 (const juce::uint8* p) { return juce::ByteOrder::littleEndianShort (p); }

// The floor: every file entry inflated into a buffer of its size, nothing written.
// The archives carry their sizes in the local headers (no data descriptors).
static bool inflateIntoMemory (const ArchiveSet& archives, std::vector<juce::HeapBlock<Bytef>>& outputs)
{
    size_t next = 0;

    for (const auto& block : archives.bytes)
    {
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        const auto size = block.getSize();
        size_t pos = 0;

        // 30 bytes is the fixed part of a local header, so the fields read below lie inside the
        // block. The walk ends at the first record with another signature, normally the central
        // directory.
        while (pos + 30 <= size && readLE32 (data + pos) == 0x04034b50)
        {
            const auto method = readLE16 (data + pos + 8);
            const auto compressed = (size_t) readLE32 (data + pos + 18);
            const auto uncompressed = (size_t) readLE32 (data + pos + 22);
            // The name and extra field sit between header and data. With pos 0, a name of 10, no
            // extra field and 100 compressed bytes, the data starts at 40 and the next header is
            // at 140.
            const auto start = pos + 30 + readLE16 (data + pos + 26) + readLE16 (data + pos + 28);
            pos = start + compressed;

            if (pos > size)
                return false;

            // Entries that are not deflated, such as folders and stored files, are stepped over
            // and cost the floor next to nothing.
            if (method != 8)
                continue;

            // The buffers outlive the call: the untimed first round allocates them, and later
            // rounds meet the same entries in the same order, so each buffer is already of the
            // right size.
            if (next == outputs.size())
                outputs.emplace_back();

            auto& out = outputs[next++];
            // At least one byte, as a realloc to zero may give null, which inflate refuses as an
            // output pointer.
            out.realloc (juce::jmax ((size_t) 1, uncompressed));

            z_stream stream {};

            // Negative window bits select raw deflate, the form zip entries use, without a zlib
            // header or checksum.
            if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
                return false;

            stream.next_in = const_cast<Bytef*> (data + start);
            stream.avail_in = (uInt) compressed;
            stream.next_out = out.get();
            stream.avail_out = (uInt) uncompressed;
            // Input and output are both there in full, so one call must reach the end of the
            // stream; damaged data or a wrong size in the header fails the check below.
            const auto result = inflate (&stream, Z_FINISH);
            inflateEnd (&stream);

            if (result != Z_STREAM_END || stream.total_out != uncompressed)
                return false;
        }
    }

    // Archives without a single deflated entry count as a failure, so that an empty loop is never
    // reported as a floor.
    return next > 0;
}

PassTimes measurePass (const ArchiveSet& archives, int runs)
{
    static const char* const names[] = { "the install engine", "unzip", "bsdtar", "the inflate floor", "unzip + sync", "bsdtar + sync" };
    constexpr int contenders = 6;
    std::array<std::vector<double>, contenders> samples;
    std::vector<juce::HeapBlock<Bytef>> outputs;
    const BenchTiming::ScratchFolder scratch ("qf_bench_pass");

    // The contender's number ties together this switch, names, samples and the medians at the end;
    // 3, the inflate floor, is the default case. A new contender has to be added in all of them.
    const auto runContender = [&] (int contender, const std::array<juce::File, PluginFormat::count>& folders)
    {
        switch (contender)
        {
            case 0:
                return installWithEngine (archives, folders);
            case 1:
                return installWithTool (archives, folders, false, false);
            case 2:
                return installWithTool (archives, folders, true, false);
            case 4:
                return installWithTool (archives, folders, false, true);
            case 5:
                return installWithTool (archives, folders, true, true);
            default:
                return inflateIntoMemory (archives, outputs);
        }
    };

    PassTimes times;
    times.runs = runs;

    // Round -1 warms up, untimed: the archives and the tools in the page cache.
    // The contenders take turns, starting with another one in every round.
    for (int round = -1; round < runs; ++round)
    {
        for (int turn = 0; turn < contenders; ++turn)
        {
            // Round 2 starts with contender 2 and ends with 1. The jmax keeps the warm-up round at
            // 0, as -1 % 6 is -1 in C++ and would index outside the arrays.
            const auto contender = (turn + juce::jmax (0, round)) % contenders;
            const auto root = scratch.get().getChildFile ("round" + juce::String (round) + "_" + juce::String (contender));
            std::array<juce::File, PluginFormat::count> folders;

            // bsdtar needs its target to exist, so every contender starts from empty folders.
            for (int i = 0; i < PluginFormat::count; ++i)
            {
                folders[(size_t) i] = root.getChildFile (PluginFormat::get (i).formatName);
                folders[(size_t) i].createDirectory();
            }

            // Only the contender itself is timed: its folders are created before the clock starts
            // and deleted after it stops.
            const auto start = BenchTiming::now();
            const bool ok = runContender (contender, folders);
            const auto seconds = BenchTiming::now() - start;
            root.deleteRecursively();

            // One failure ends the whole measurement. The medians are then still 0, so callers
            // must look at error first.
            if (! ok)
            {
                times.error = juce::String ("install pass: ") + names[contender] + " failed";
                return times;
            }

            if (round >= 0)
                samples[(size_t) contender].push_back (seconds);
        }
    }

    // With runs at 0 only the warm-up has taken place, and each median is 0.0 for want of samples.
    times.engine = BenchTiming::median (samples[0]);
    times.unzip = BenchTiming::median (samples[1]);
    times.bsdtar = BenchTiming::median (samples[2]);
    times.floor = BenchTiming::median (samples[3]);
    times.unzipDurable = BenchTiming::median (samples[4]);
    times.bsdtarDurable = BenchTiming::median (samples[5]);
    return times;
}

//==============================================================================
PassMemory measureMemory (const juce::File& benchExecutable, const juce::File& archiveFolder)
{
    PassMemory memory;
    // A process of its own is needed because the peak is a high-water mark: taken here, it would
    // include whatever earlier benchmarks had used.
    const auto run = BenchTiming::runChild ({ benchExecutable.getFullPathName().toStdString(),
                                              "--memory-child",
                                              archiveFolder.getFullPathName().toStdString() });
    juce::StringArray figures;
    figures.addTokens (juce::String (run.output), " \n", {});

    // The newline after the second figure can add an empty token, so the test is for too few
    // tokens, not for exactly two.
    if (run.exitCode != 0 || figures.size() < 2)
    {
        memory.error = "memory: the child pass failed";
        return memory;
    }

    memory.idleBytes = figures[0].getLargeIntValue();
    memory.peakBytes = figures[1].getLargeIntValue();
    return memory;
}

int runPassesForProfiling (const juce::File& archiveFolder, int passes)
{
    ArchiveSet archives;

    if (! archives.load (archiveFolder))
        return 1;

    const BenchTiming::ScratchFolder scratch ("qf_bench_profile");

    for (int pass = 0; pass < passes; ++pass)
    {
        const auto root = scratch.get().getChildFile ("pass" + juce::String (pass));
        std::array<juce::File, PluginFormat::count> folders;

        for (int i = 0; i < PluginFormat::count; ++i)
            folders[(size_t) i] = root.getChildFile (PluginFormat::get (i).formatName);

        const auto start = BenchTiming::now();

        if (! installWithEngine (archives, folders))
            return 1;

        // The time is taken before the folder is deleted, so the printed figure leaves the
        // deletion out, though a profiler still sees it.
        std::printf ("pass %d: %.2f ms\n", pass, (BenchTiming::now() - start) * 1.0e3);
        root.deleteRecursively();
    }

    return 0;
}

int runMemoryChild (const juce::File& archiveFolder)
{
    // The archives stand where the program keeps them: resident, as its embedded data.
    ArchiveSet archives;

    if (! archives.load (archiveFolder))
        return 1;

    // Read after loading and before the pass. It is itself a peak, so peak minus idle is how far
    // the pass raised the mark, and 0 if it stayed below what loading had reached.
    const auto idle = BenchTiming::getPeakResidentBytes();
    const BenchTiming::ScratchFolder scratch ("qf_bench_memory");
    std::array<juce::File, PluginFormat::count> folders;

    for (int i = 0; i < PluginFormat::count; ++i)
        folders[(size_t) i] = scratch.get().getChildFile (PluginFormat::get (i).formatName);

    if (! installWithEngine (archives, folders))
        return 1;

    const auto peak = BenchTiming::getPeakResidentBytes();
    // measureMemory takes the first two tokens of standard output, so nothing may be printed there
    // before this line.
    printf ("%lld %lld\n", (long long) idle, (long long) peak);
    return 0;
}
} // namespace InstallBench
