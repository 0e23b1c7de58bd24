#pragma once

#include "installer/core/InstallEngine.h"

#include <juce_core/juce_core.h>

#include <array>

/** The install pass against what a user would otherwise run, and its memory. */
namespace InstallBench
{
/** The three archives read from a folder (vst3.zip, clap.zip, aax.zip), in format order. */
struct ArchiveSet
{
    std::array<juce::File, PluginFormat::count> files;
    std::array<juce::MemoryBlock, PluginFormat::count> bytes;

    bool load (const juce::File& folder);
    std::array<InstallEngine::Archive, PluginFormat::count> getArchives() const;
    size_t getLargestSize() const;
};

/** Median seconds of one pass over all three archives by each contender. */
struct PassTimes
{
    int runs = 0;
    double engine = 0, unzip = 0, bsdtar = 0, floor = 0;
    double unzipDurable = 0, bsdtarDurable = 0; ///< the tools, then `sync -f` on each output folder
    juce::String error; ///< why a contender failed, empty when all ran
};

/** Installs all three formats by the real engine (which syncs what it
    wrote), by `unzip -o -q` and by `bsdtar -xf`, each as is and made as
    durable (`sync -f` on each output folder after it), each into fresh
    folders, and inflates the same entries into memory (the floor); the
    contenders take turns in every round.
*/
PassTimes measurePass (const ArchiveSet& archives, int runs);

/** A pass's peak resident size, taken in a child process. */
struct PassMemory
{
    juce::int64 idleBytes = 0; ///< the child with its archives loaded, before the pass
    juce::int64 peakBytes = 0; ///< the child's peak after a pass over all three formats
    juce::String error;
};

PassMemory measureMemory (const juce::File& benchExecutable, const juce::File& archiveFolder);

/** Runs the engine's pass over all three archives a number of times and
    nothing else: the process to run under perf or callgrind.
*/
int runPassesForProfiling (const juce::File& archiveFolder, int passes);

/** The child's side of measureMemory: prints "idle peak" in bytes; the exit code tells success. */
int runMemoryChild (const juce::File& archiveFolder);
} // namespace InstallBench
