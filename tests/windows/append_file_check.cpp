// Runs under Wine, several at once on one file: appends COUNT records through
// AppendFile, as the run log writes its lines, each "run RUN record N" on a
// line of its own. The command-line test then finds every record of every
// run in the file, whole. Exits 0 when the file opened and every append
// reported success.
//
// Usage: qf_append_file_check FILE RUN COUNT

#include "platform/AppendFile.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fputs ("usage: qf_append_file_check FILE RUN COUNT\n", stderr);
        return 2;
    }

    AppendFile file;

    if (! file.open (juce::File (juce::String::fromUTF8 (argv[1]))))
    {
        std::fprintf (stderr, "cannot open %s\n", argv[1]);
        return 1;
    }

    const auto run = juce::String (argv[2]);
    const auto count = juce::String (argv[3]).getIntValue();

    for (int i = 1; i <= count; ++i)
    {
        const auto record = "run " + run + " record " + juce::String (i) + "\n";

        if (! file.append (record.toRawUTF8(), record.getNumBytesAsUTF8()))
        {
            std::fprintf (stderr, "append %d failed\n", i);
            return 1;
        }
    }

    return 0;
}
