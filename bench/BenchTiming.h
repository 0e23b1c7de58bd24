#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Clocks, medians, child processes and scratch folders shared by the benchmarks. */
namespace BenchTiming
{
/** Monotonic time in seconds; the same clock in every process of the machine. */
double now();

/** Monotonic time in nanoseconds, as the start-up probes print it. */
long long nowNanoseconds();

/** The median of the samples (the mean of the middle two for an even count). */
double median (std::vector<double> samples);

/** What a child process did. */
struct ChildRun
{
    int exitCode = -1; ///< -1 when it could not be started or died by a signal
    double startTime = 0.0; ///< now() just before the exec
    double seconds = 0.0; ///< from just before the exec to its exit
    std::string output; ///< its standard output
};

/** Runs a program with its arguments, its standard error discarded, and waits for it. */
ChildRun runChild (const std::vector<std::string>& argv);

/** The process's own peak resident size in bytes (VmHWM), or 0 when unknown. */
juce::int64 getPeakResidentBytes();

/** A fresh folder below TMPDIR, removed with everything in it when this goes. */
class ScratchFolder
{
public:
    explicit ScratchFolder (const juce::String& prefix);
    ~ScratchFolder();

    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};
} // namespace BenchTiming
