/*
 * Supplies the benchmarks with a clock, a median, a child runner, a peak memory figure and a
 * scratch folder. Times come from CLOCK_MONOTONIC, so a start time taken here can be compared with
 * one printed by another process on the machine. runChild sends the child's standard output
 * through a pipe, reads that to its end, and then collects the exit status and stops the clock.
 */
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace BenchTiming
{
long long nowNanoseconds()
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (long long) t.tv_sec * 1000000000LL + t.tv_nsec;
}

double now()
{
    return (double) nowNanoseconds() * 1.0e-9;
}

double median (std::vector<double> samples)
{
    if (samples.empty())
        return 0.0;

    std::sort (samples.begin(), samples.end());
    const auto n = samples.size();
    // Sorted samples 1, 2, 4, 10 give 0.5 * (2 + 4) = 3; of three samples, index 1 is the middle.
    return n % 2 == 1 ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
}

ChildRun runChild (const std::vector<std::string>& argv)
{
    ChildRun run;
    int pipeFds[2];

    if (pipe (pipeFds) != 0)
        return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose (&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose (&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<char*> args;

    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));

    args.push_back (nullptr);

    pid_t pid = 0;
    run.startTime = now();
    const auto status = posix_spawnp (&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    // The parent's write end must be closed before the read loop: while it stays open, read never
    // reports end of file.
    close (pipeFds[1]);

    if (status != 0)
    {
        close (pipeFds[0]);
        return run;
    }

    char buffer[4096];

    // Drained before waitpid, because a child with more output than the pipe holds would block in
    // write and never exit.
    for (;;)
    {
        const auto n = read (pipeFds[0], buffer, sizeof (buffer));

        if (n <= 0)
            break;

        run.output.append (buffer, (size_t) n);
    }

    close (pipeFds[0]);

    int waitStatus = 0;
    waitpid (pid, &waitStatus, 0);
    run.seconds = now() - run.startTime;
    run.exitCode = WIFEXITED (waitStatus) ? WEXITSTATUS (waitStatus) : -1;
    return run;
}

juce::int64 getPeakResidentBytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();

    // The kernel gives the figure in kB: "VmHWM: 2048 kB" is read as 2048 and returned as 2097152.
    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmHWM:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;

    return 0;
}

ScratchFolder::ScratchFolder (const juce::String& prefix)
{
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/" + prefix.toStdString() + "_XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    folder = juce::File (juce::String (pattern));
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}
} // namespace BenchTiming
