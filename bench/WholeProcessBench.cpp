#include "WholeProcessBench.h"

#include "BenchTiming.h"

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace WholeProcessBench
{
namespace
{
    /** One process's exit code (-1 when it did not start or died by a signal) and peak resident size. */
    struct Exit
    {
        int code = -1;
        juce::int64 peakBytes = 0; ///< read only under qf_peak_rss
        double cpuSeconds = 0.0; ///< user and system time of the process (and of what it waited for)
    };

    /** This process's environment with the given variables replaced and DISPLAY
    removed: the installer runs as a deployment script runs it, with no display.
*/
    std::vector<std::string> makeEnvironment (const std::vector<std::pair<std::string, std::string>>& replaced)
    {
        std::vector<std::string> result;

        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text (*entry);
            const auto name = text.substr (0, text.find ('='));
            const auto isReplaced = std::any_of (replaced.begin(), replaced.end(), [&] (const auto& r)
                                                 { return r.first == name; });

            if (name != "DISPLAY" && ! isReplaced)
                result.push_back (text);
        }

        for (const auto& [name, value] : replaced)
            result.push_back (name + "=" + value);

        return result;
    }

    /** Runs a program to its end, its output discarded. */
    Exit spawnAndWait (const std::vector<std::string>& argv, const std::vector<std::string>& environment)
    {
        Exit exit;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        std::vector<char*> args, env;

        for (const auto& a : argv)
            args.push_back (const_cast<char*> (a.c_str()));

        for (const auto& e : environment)
            env.push_back (const_cast<char*> (e.c_str()));

        args.push_back (nullptr);
        env.push_back (nullptr);

        pid_t pid = 0;
        const auto status = posix_spawnp (&pid, args[0], &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy (&actions);

        if (status != 0)
            return exit;

        int waitStatus = 0;
        rusage usage {};

        if (wait4 (pid, &waitStatus, 0, &usage) == pid && WIFEXITED (waitStatus))
            exit.code = WEXITSTATUS (waitStatus);

        const auto seconds = [] (const timeval& t)
        { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
        exit.cpuSeconds = seconds (usage.ru_utime) + seconds (usage.ru_stime);

        return exit;
    }

    /** How the processes of a round are started: directly (timed rounds) or
    under qf_peak_rss (the round that reads the peaks). A child's ru_maxrss
    counts the memory of the process that exec'd it, and this benchmark holds
    the archives, so it cannot read its children's peaks itself.
*/
    struct Runner
    {
        juce::File peakHelper; ///< empty: start directly

        Exit operator() (const std::vector<std::string>& argv, const std::vector<std::string>& environment) const
        {
            if (peakHelper == juce::File())
                return spawnAndWait (argv, environment);

            const auto resultFile = juce::File::createTempFile (".peak");
            auto helperArgv = argv;
            helperArgv.insert (helperArgv.begin(), { peakHelper.getFullPathName().toStdString(), resultFile.getFullPathName().toStdString() });
            const auto helperExit = spawnAndWait (helperArgv, environment);
            const auto fields = juce::StringArray::fromTokens (resultFile.loadFileAsString().trim(), " ", {});
            resultFile.deleteFile();

            Exit exit;

            if (helperExit.code == 0 && fields.size() == 2)
            {
                exit.code = fields[0].getIntValue();
                exit.peakBytes = fields[1].getLargeIntValue() * 1024;
            }

            return exit;
        }
    };

    /** One side's run over the three formats. */
    struct Side
    {
        double seconds = 0.0;
        double cpuSeconds = 0.0; ///< all its processes' user and system time
        juce::int64 peakBytes = 0; ///< its largest process
        juce::String error;
    };

    const char* const folderNames[PluginFormat::count] = { "vst3", "clap", "aax" };

    Side runInstaller (const Runner& run, const juce::File& installer, const juce::File& scratch)
    {
        std::vector<std::string> argv { installer.getFullPathName().toStdString(), "--install", "all" };

        for (int i = 0; i < PluginFormat::count; ++i)
        {
            argv.push_back (std::string ("--") + folderNames[i] + "-dir");
            argv.push_back (scratch.getChildFile (folderNames[i]).getFullPathName().toStdString());
        }

        // A private home: the settings file is written there afresh each round, as on a new machine.
        for (const auto* name : { "home", "config", "tmp" })
            scratch.getChildFile (name).createDirectory();

        const auto environment = makeEnvironment ({ { "HOME", scratch.getChildFile ("home").getFullPathName().toStdString() },
                                                    { "XDG_CONFIG_HOME", scratch.getChildFile ("config").getFullPathName().toStdString() },
                                                    { "TMPDIR", scratch.getChildFile ("tmp").getFullPathName().toStdString() } });
        Side side;
        const auto start = BenchTiming::now();
        const auto exit = run (argv, environment);
        side.seconds = BenchTiming::now() - start;
        side.cpuSeconds = exit.cpuSeconds;
        side.peakBytes = exit.peakBytes;

        if (exit.code != 0)
            side.error = "qf_installer --install all exited with " + juce::String (exit.code);

        return side;
    }

    Side runPeer (const Runner& run, bool useBsdtar, const std::array<juce::File, PluginFormat::count>& archives, const juce::File& scratch)
    {
        std::vector<std::string> syncArgv { "sync", "-f" };

        // bsdtar needs its target to exist; unzip makes its own. Made before the clock starts.
        for (int i = 0; i < PluginFormat::count; ++i)
        {
            scratch.getChildFile (folderNames[i]).createDirectory();
            syncArgv.push_back (scratch.getChildFile (folderNames[i]).getFullPathName().toStdString());
        }

        const auto environment = makeEnvironment ({});
        Side side;
        const auto start = BenchTiming::now();

        for (int i = 0; i < PluginFormat::count; ++i)
        {
            const auto archive = archives[(size_t) i].getFullPathName().toStdString();
            const auto folder = scratch.getChildFile (folderNames[i]).getFullPathName().toStdString();
            const auto exit = useBsdtar ? run ({ "bsdtar", "-xf", archive, "-C", folder }, environment)
                                        : run ({ "unzip", "-o", "-q", archive, "-d", folder }, environment);
            side.peakBytes = std::max (side.peakBytes, exit.peakBytes);
            side.cpuSeconds += exit.cpuSeconds;

            // unzip says 1 ("warning") for the archives' backslash separators, which it maps to folders.
            if (exit.code != 0 && ! (exit.code == 1 && ! useBsdtar))
                side.error = juce::String (useBsdtar ? "bsdtar" : "unzip") + " exited with " + juce::String (exit.code);
        }

        // Durable on both sides: the peers' files reach the disk before the clock stops.
        const auto synced = run (syncArgv, environment);
        side.seconds = BenchTiming::now() - start;
        side.peakBytes = std::max (side.peakBytes, synced.peakBytes);
        side.cpuSeconds += synced.cpuSeconds;

        if (synced.code != 0)
            side.error = "sync -f exited with " + juce::String (synced.code);

        return side;
    }
    Side runFloor (const Runner& run, const juce::File& floor, const std::array<juce::File, PluginFormat::count>& archives, const juce::File& scratch)
    {
        std::vector<std::string> argv { floor.getFullPathName().toStdString() };

        for (int i = 0; i < PluginFormat::count; ++i)
        {
            argv.push_back (scratch.getChildFile (folderNames[i]).getFullPathName().toStdString());
            argv.push_back (archives[(size_t) i].getFullPathName().toStdString());
        }

        Side side;
        const auto start = BenchTiming::now();
        const auto exit = run (argv, makeEnvironment ({}));
        side.seconds = BenchTiming::now() - start;
        side.cpuSeconds = exit.cpuSeconds;
        side.peakBytes = exit.peakBytes;

        if (exit.code != 0)
            side.error = "qf_durable_floor exited with " + juce::String (exit.code);

        return side;
    }
} // namespace

Result measure (const juce::File& installer,
                const juce::File& peakRssHelper,
                const std::array<juce::File, PluginFormat::count>& archives,
                int runs,
                bool overOldBundles,
                const juce::File& durableFloor,
                const juce::File& baselineInstaller,
                bool withUnzip)
{
    Result result;
    result.runs = runs;

    for (const auto& program : { installer, peakRssHelper, durableFloor })
    {
        if (! program.existsAsFile())
        {
            result.error = "no program at '" + program.getFullPathName() + "'";
            return result;
        }
    }

    // 0 the installer, 1 bsdtar, 2 unzip, 3 the floor, 4 the installer it is compared with.
    constexpr int sides = 5;
    std::vector<double> samples[sides], cpuSamples[sides];
    juce::int64 peaks[sides] {};
    std::vector<int> contenders { 0, 1 };

    if (withUnzip)
        contenders.push_back (2);

    contenders.push_back (3);

    if (baselineInstaller != juce::File())
        contenders.push_back (4);

    // One untimed round that reads the peaks (and warms the caches), then the
    // timed rounds, in which the contenders take turns with nothing between.
    for (int round = -1; round < runs; ++round)
    {
        const Runner run { round < 0 ? peakRssHelper : juce::File() };

        for (size_t turn = 0; turn < contenders.size(); ++turn)
        {
            const auto contender = contenders[(turn + (size_t) juce::jmax (0, round)) % contenders.size()];
            const BenchTiming::ScratchFolder scratch ("qf_whole");
            const auto runSide = [&] (const Runner& r)
            {
                return contender == 0   ? runInstaller (r, installer, scratch.get())
                       : contender == 4 ? runInstaller (r, baselineInstaller, scratch.get())
                       : contender == 3 ? runFloor (r, durableFloor, archives, scratch.get())
                                        : runPeer (r, contender == 1, archives, scratch.get());
            };

            if (overOldBundles)
                runSide (Runner {});

            const auto side = runSide (run);

            if (side.error.isNotEmpty())
            {
                result.error = side.error;
                return result;
            }

            if (round < 0)
                peaks[contender] = side.peakBytes;
            else
            {
                samples[contender].push_back (side.seconds);
                cpuSamples[contender].push_back (side.cpuSeconds);
            }
        }
    }

    result.installer = BenchTiming::median (samples[0]);
    result.bsdtar = BenchTiming::median (samples[1]);
    result.unzip = BenchTiming::median (samples[2]);
    result.floor = BenchTiming::median (samples[3]);
    result.installerCpu = BenchTiming::median (cpuSamples[0]);
    result.bsdtarCpu = BenchTiming::median (cpuSamples[1]);
    result.unzipCpu = BenchTiming::median (cpuSamples[2]);
    result.floorCpu = BenchTiming::median (cpuSamples[3]);
    result.baseline = samples[4].empty() ? 0.0 : BenchTiming::median (samples[4]);
    result.baselineCpu = cpuSamples[4].empty() ? 0.0 : BenchTiming::median (cpuSamples[4]);
    result.installerPeak = peaks[0];
    result.bsdtarPeak = peaks[1];
    result.unzipPeak = peaks[2];
    result.floorPeak = peaks[3];
    return result;
}
} // namespace WholeProcessBench
