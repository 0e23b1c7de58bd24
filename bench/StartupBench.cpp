#include "StartupBench.h"

#include "BenchTiming.h"

namespace StartupBench
{
// Seconds from just before the exec to the probe's first paint, or a negative
// number when the program did not paint.
static double launchOnce (const juce::File& program)
{
    const auto run = BenchTiming::runChild ({ program.getFullPathName().toStdString() });
    const auto painted = juce::String (run.output).trim().getLargeIntValue();

    if (run.exitCode != 0 || painted <= 0)
        return -1.0;

    return (double) painted * 1.0e-9 - run.startTime;
}

StartupTimes measure (const juce::File& installerProbe, const juce::File& bareProbe, int runs)
{
    StartupTimes times;
    times.runs = runs;

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        times.error = "start-up: no DISPLAY (tools/bench.sh starts Xvfb)";
        return times;
    }

    std::vector<double> installer, bare;

    // One launch of each first, untimed: both programs in the page cache.
    for (int round = -1; round < runs; ++round)
    {
        for (int which = 0; which < 2; ++which)
        {
            const bool installerTurn = (which + juce::jmax (0, round)) % 2 == 0;
            const auto seconds = launchOnce (installerTurn ? installerProbe : bareProbe);

            if (seconds < 0)
            {
                times.error = "start-up: " + (installerTurn ? installerProbe : bareProbe).getFileName() + " did not paint";
                return times;
            }

            if (round >= 0)
                (installerTurn ? installer : bare).push_back (seconds);
        }
    }

    times.installer = BenchTiming::median (installer);
    times.bare = BenchTiming::median (bare);
    return times;
}
} // namespace StartupBench
