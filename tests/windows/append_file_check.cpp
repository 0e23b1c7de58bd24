// Runs under Wine, several at once on one file: appends COUNT records through
// AppendFile, as the run log writes its lines, each "run RUN record N" on a
// line of its own. The command-line test then finds every record of every
// run in the file, whole. Exits 0 when the file opened and every append
// reported success.
//
// Each run starts appending only once all RUNS have the file open (each
// leaves FILE.ready.RUN beside it and waits for the others'), so that their
// appends meet however slowly Wine starts them.
//
// Usage: qf_append_file_check FILE RUN RUNS COUNT

#include "platform/AppendFile.h"

#include <cstdio>

namespace
{
juce::File readyMarker (const juce::File& file, int run)
{
    return file.getSiblingFile (file.getFileName() + ".ready." + juce::String (run));
}

bool allReady (const juce::File& file, int runs)
{
    for (int run = 1; run <= runs; ++run)
        if (! readyMarker (file, run).existsAsFile())
            return false;

    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::fputs ("usage: qf_append_file_check FILE RUN RUNS COUNT\n", stderr);
        return 2;
    }

    const auto path = juce::File (juce::String::fromUTF8 (argv[1]));
    const auto run = juce::String (argv[2]).getIntValue();
    const auto runs = juce::String (argv[3]).getIntValue();
    const auto count = juce::String (argv[4]).getIntValue();
    AppendFile file;

    if (! file.open (path) || ! readyMarker (path, run).create())
    {
        std::fprintf (stderr, "cannot open %s\n", argv[1]);
        return 1;
    }

    // A minute at most: a run that never started must not hold the others forever.
    for (int wait = 0; ! allReady (path, runs); ++wait)
    {
        if (wait == 60000)
        {
            std::fputs ("the other runs did not start\n", stderr);
            return 1;
        }

        juce::Thread::sleep (1);
    }

    for (int i = 1; i <= count; ++i)
    {
        const auto record = "run " + juce::String (run) + " record " + juce::String (i) + "\n";

        if (! file.append (record.toRawUTF8(), record.getNumBytesAsUTF8()))
        {
            std::fprintf (stderr, "append %d failed\n", i);
            return 1;
        }
    }

    return 0;
}
