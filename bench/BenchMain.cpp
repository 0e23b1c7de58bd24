/*
 * Loads the three archives, runs the measurements that --only selects one after another, and
 * prints a single Markdown table at the end. Measurements share one Table and one list of errors:
 * a successful one adds rows, a failed one adds its message, and the others still run. Values that
 * child processes need from the environment are set just before the child starts and taken back
 * right after it. The two special modes, --memory-child and --profile-pass, leave main before any
 * of this.
 */
#include "BenchTiming.h"
#include "InstallBench.h"
#include "ScreenBench.h"
#include "StartupBench.h"
#include "WholeProcessBench.h"
#include "tests/PrivateRoot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// One run on one machine, one table: every figure beside what it is compared with.
//
//   qf_bench --archives DIR --small-pe FILE --large-pe FILE
//            --installer-probe FILE --bare-probe FILE [--runs N] [--startup-runs N]
//            [--installer FILE --peak-rss FILE --durable-floor FILE --embedded-archives DIR]
//            [--font-folders DIR,DIR,...]   (start-up with each as JUCE_FONT_PATH)
//            [--pass-probe FILE]   (the longest message-loop wait during a pass, under DISPLAY)
//            [--baseline-installer FILE]   (another build's installer, timed beside it)
//            [--without-unzip]   (the whole-process rows without the slowest peer)
//            [--whole-folders empty|old]   (only into empty folders, or only over old bundles)
//            [--only pass,memory,version,paint,startup,whole,alive]
//   qf_bench --memory-child DIR      (the child process of the memory measurement)
//   qf_bench --profile-pass DIR N    (N engine passes alone, to run under perf or callgrind)

namespace
{
// Gives the word that follows the first occurrence of name. The fallback is used when name is
// absent or is the last word, so a trailing "--runs" counts as not given.
juce::String getOption (const juce::StringArray& args, const juce::String& name, const juce::String& fallback = {})
{
    const auto index = args.indexOf (name);
    return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
}

//==============================================================================
class Table
{
public:
    // A negative met leaves the verdict column empty, for figures shown only for reference; 0
    // prints MISSED and any other value prints met.
    void add (const juce::String& measure, const juce::String& figure, const juce::String& goal = {}, int met = -1)
    {
        rows.add ({ measure, figure, goal, met < 0 ? juce::String() : (met != 0 ? "met" : "MISSED") });
    }

    // Lower is better, and the goal itself still passes. The unrounded value is compared: 1.104
    // against a goal of 1.1 is printed as "1.10 x" and still reads MISSED.
    void ratio (const juce::String& measure, double value, double goal)
    {
        add (measure, juce::String (value, 2) + " x", juce::String (juce::CharPointer_UTF8 ("\xe2\x89\xa4 ")) + juce::String (goal, 1) + " x", value <= goal ? 1 : 0);
    }

    void print() const
    {
        std::printf ("| Measure | Figure | Goal | |\n|---|---:|---|---|\n");

        for (const auto& row : rows)
            std::printf ("| %s | %s | %s | %s |\n", row[0].toRawUTF8(), row[1].toRawUTF8(), row[2].toRawUTF8(), row[3].toRawUTF8());
    }

private:
    // One row holds four strings in the order measure, figure, goal, verdict; print reads them by
    // these positions.
    juce::Array<juce::StringArray> rows;
};

// The measurements hand over seconds, and these helpers scale only for display: 0.0123 becomes
// "12.30 ms". Ratios are taken from the raw values, so this rounding does not reach them.
juce::String ms (double seconds) { return juce::String (seconds * 1.0e3, 2) + " ms"; }
juce::String us (double seconds) { return juce::String (seconds * 1.0e6, 2) + " us"; }
juce::String mib (juce::int64 bytes) { return juce::String ((double) bytes / (1024.0 * 1024.0), 1) + " MiB"; }

// The installer's command line against the peers, whole processes on both sides.
void addWholeProcessRows (Table& table, const juce::StringArray& args, int runs, juce::StringArray& errors)
{
    // The archives the installer embeds, so that both sides extract the same bytes.
    const auto folder = juce::File (getOption (args, "--embedded-archives", getOption (args, "--archives")));
    // Without --embedded-archives the folder is the one given with --archives, and the same three
    // file names are expected there.
    const std::array<juce::File, PluginFormat::count> archives { folder.getChildFile ("vst3.zip"), folder.getChildFile ("clap.zip"), folder.getChildFile ("aax.zip") };
    // --whole-folders empty or old: one of the two kinds alone (both by default).
    const auto kinds = getOption (args, "--whole-folders", "empty,old");

    for (const bool overOld : { false, true })
    {
        // This is a substring test on the whole option text: "empty,old" lets both rounds through,
        // "old" only the second. A text with neither word gives no rows and no error.
        if (! kinds.contains (overOld ? "old" : "empty"))
            continue;

        // Without the option an empty juce::File is passed on, and the baseline rows further down
        // appear only for a time above zero.
        const auto baseline = getOption (args, "--baseline-installer");
        const auto w = WholeProcessBench::measure (juce::File (getOption (args, "--installer")),
                                                   juce::File (getOption (args, "--peak-rss")),
                                                   archives,
                                                   runs,
                                                   overOld,
                                                   juce::File (getOption (args, "--durable-floor")),
                                                   baseline.isNotEmpty() ? juce::File (baseline) : juce::File(),
                                                   ! args.contains ("--without-unzip"));
        const auto where = juce::String (overOld ? ", over old bundles" : ", into empty folders");
        const auto label = " (whole processes, 3 formats" + where + ", median of " + juce::String (runs) + ")";

        if (w.error.isNotEmpty())
        {
            errors.add (w.error);
            // Ends the function, not just this round: a failure with empty folders also skips the
            // round over old bundles. Rows added by an earlier round stay in the table.
            return;
        }

        table.add ("`qf_installer --install all`, no display" + label, ms (w.installer));
        table.add ("3 x `bsdtar -xf` + `sync -f`" + label, ms (w.bsdtar));
        if (w.unzip > 0.0)
            table.add ("3 x `unzip -q` + `sync -f`" + label, ms (w.unzip));

        table.add ("`qf_durable_floor`, the C loop doing the same durable work" + label, ms (w.floor));
        // CPU time as well: on a shared machine the disk's waits swing the wall figures most.
        table.add ("CPU time (user + system), qf_installer / bsdtar / unzip / C floor" + where,
                   ms (w.installerCpu) + " / " + ms (w.bsdtarCpu) + " / " + ms (w.unzipCpu) + " / " + ms (w.floorCpu));
        // Added without a goal, so it carries no verdict; the goals below are judged on wall time.
        table.add ("qf_installer / C floor, CPU time" + where, juce::String (w.installerCpu / w.floorCpu, 2) + " x");

        if (w.baseline > 0.0)
        {
            table.add ("baseline `qf_installer` (--baseline-installer)" + label, ms (w.baseline));
            table.add ("baseline / C floor, whole processes, wall / CPU" + where,
                       juce::String (w.baseline / w.floor, 2) + " x / " + juce::String (w.baselineCpu / w.floorCpu, 2) + " x");
            table.add ("CPU time (user + system), baseline qf_installer" + where, ms (w.baselineCpu));
        }
        // For example, 63 ms against a floor of 60 ms is 1.05 x and meets 1.1, while the same 63
        // ms against 60 ms for bsdtar misses 1.0.
        table.ratio ("qf_installer / C floor, whole processes" + where, w.installer / w.floor, 1.1);
        table.ratio ("qf_installer / bsdtar, whole processes" + where, w.installer / w.bsdtar, 1.0);
        if (w.unzip > 0.0)
            table.ratio ("qf_installer / unzip, whole processes" + where, w.installer / w.unzip, 0.7);

        // The memory rows come from the round with empty folders alone, so they appear once, and
        // not at all with --whole-folders old.
        if (overOld)
            continue;

        // The limit is strict and compared in bytes: exactly 67108864 bytes is MISSED, while
        // 67100000 bytes is met although it is printed as 64.0 MiB.
        table.add ("Peak resident size, qf_installer --install all", mib (w.installerPeak), "< 64 MiB", w.installerPeak < 64 * 1024 * 1024 ? 1 : 0);
        table.add ("Peak resident size, largest bsdtar", mib (w.bsdtarPeak));
        if (w.unzip > 0.0)
            table.add ("Peak resident size, largest unzip", mib (w.unzipPeak));
    }
}

// The window during a pass: qf_pass_probe installs every format into a private
// home and reports the longest gap between its 10 ms timer's callbacks.
void addAliveRows (Table& table, const juce::StringArray& args, int runs, juce::StringArray& errors)
{
    const juce::File probe (getOption (args, "--pass-probe"));
    // The probe inherits these from this process, so they are changed here before it starts. Each
    // one points to a subfolder of the scratch folder that bears the variable's own name.
    const char* const names[] = { "HOME", "XDG_CONFIG_HOME", "TMPDIR" };
    std::vector<juce::String> saved;
    double longest = 0.0;
    int callbacks = 0;

    for (const auto* name : names)
        saved.push_back (juce::SystemStats::getEnvironmentVariable (name, {}));

    // Pairs saved with names by index, so both must keep the same order. It runs straight after
    // each child, before the result is looked at, so that the early return on an error also leaves
    // the caller's values in place.
    const auto restore = [&]
    {
        for (size_t i = 0; i < saved.size(); ++i)
            setenv (names[i], saved[i].toRawUTF8(), 1);
    };

    for (int run = 0; run < runs; ++run)
    {
        // Created while the caller's own variables are in force, since the previous run has
        // already restored them.
        const BenchTiming::ScratchFolder scratch ("qf_alive");

        for (const auto* name : names)
        {
            const auto folder = scratch.get().getChildFile (name);
            folder.createDirectory();
            setenv (name, folder.getFullPathName().toRawUTF8(), 1);
        }

        const auto child = BenchTiming::runChild ({ probe.getFullPathName().toStdString() });
        restore();
        // The probe prints the longest wait in milliseconds and the number of callbacks: "12.4
        // 310" with a line end gives the fields "12.4" and "310".
        const auto fields = juce::StringArray::fromTokens (juce::String (child.output).trim(), " ", {});

        // One bad run drops the whole row. The message quotes the exit code, so a 0 there means
        // that the output did not have two fields.
        if (child.exitCode != 0 || fields.size() != 2)
        {
            errors.add ("qf_pass_probe exited with " + juce::String (child.exitCode));
            return;
        }

        // The worst run counts here, not the median, so a single long wait decides the verdict.
        longest = juce::jmax (longest, fields[0].getDoubleValue());
        callbacks += fields[1].getIntValue();
    }

    // The callbacks are summed over the runs and divided as integers: 1553 callbacks in 5 runs are
    // shown as 310. The caller passes at least 5 runs, so the divisor is not zero.
    table.add ("Longest message-loop wait during a pass, worst of " + juce::String (runs) + " (" + juce::String (callbacks / runs) + " answers a pass)",
               juce::String (longest, 1) + " ms",
               juce::String (juce::CharPointer_UTF8 ("\xe2\x89\xa4 100 ms")),
               longest <= 100.0 ? 1 : 0);
}

// Start-up with the user's fonts: the same installer with 0, 237 and 475 font
// files under JUCE_FONT_PATH, each run beside the bare window under the same folder.
void addFontRows (Table& table, const juce::StringArray& args, int runs, juce::StringArray& errors)
{
    const auto folders = juce::StringArray::fromTokens (getOption (args, "--font-folders"), ",", {});
    const auto label = juce::String (" (median of ") + juce::String (runs) + ")";
    double fastest = 0.0, slowest = 0.0;

    for (const auto& path : folders)
    {
        const juce::File folder (path);
        // Counts the files directly in the folder, without its subfolders. The number serves only
        // as the row's label.
        const auto count = folder.getNumberOfChildFiles (juce::File::findFiles);
        setenv ("JUCE_FONT_PATH", folder.getFullPathName().toRawUTF8(), 1);
        const auto s = StartupBench::measure (juce::File (getOption (args, "--installer-probe")), juce::File (getOption (args, "--bare-probe")), runs);
        // Removed before the error check, so that an early return does not leave the setting to
        // later child processes.
        unsetenv ("JUCE_FONT_PATH");

        if (s.error.isNotEmpty())
        {
            errors.add (s.error);
            return;
        }

        const auto fonts = juce::String (count) + " font files under JUCE_FONT_PATH";
        table.add ("Exec to first paint, installer, " + fonts + label, ms (s.installer));
        table.add ("Exec to first paint, bare JUCE window, " + fonts + label, ms (s.bare));
        // Zero stands for "no folder measured yet". Installer times of 210, 190 and 240 ms end as
        // fastest 190 and slowest 240, which the last row shows as 1.26 x.
        fastest = fastest == 0.0 ? s.installer : juce::jmin (fastest, s.installer);
        slowest = juce::jmax (slowest, s.installer);
    }

    // Wall time moves with the machine's load more than the fonts could move
    // it, so the goal is judged by CPU time (bench/startup_cost.sh's font rows).
    if (fastest > 0.0)
        table.add ("installer start-up, slowest / fastest of these, wall time", juce::String (slowest / fastest, 2) + " x", "CPU time: see the start-up cost rows");
}

// Returns 2 when the archives cannot be read, 1 when at least one measurement failed and 0
// otherwise.
int runBenchmarks (const juce::StringArray& args)
{
    const auto archiveFolder = juce::File (getOption (args, "--archives"));
    // Fewer than 5 runs are raised to 5. Text that is not a number reads as 0 and so becomes 5 as
    // well.
    const auto runs = juce::jmax (5, getOption (args, "--runs", "7").getIntValue());
    const auto startupRuns = juce::jmax (5, getOption (args, "--startup-runs", "11").getIntValue());
    // The names are compared as whole words between commas, so a space after a comma keeps a name
    // from matching.
    const auto only = juce::StringArray::fromTokens (getOption (args, "--only", "pass,memory,version,paint,startup,whole,alive"), ",", {});
    juce::StringArray errors;
    Table table;

    InstallBench::ArchiveSet archives;

    // Required whatever --only selects, even for measurements that do not use the loaded archives.
    if (! archives.load (archiveFolder))
    {
        std::fprintf (stderr, "qf_bench: cannot read vst3.zip, clap.zip and aax.zip in '%s'\n", archiveFolder.getFullPathName().toRawUTF8());
        return 2;
    }

    std::printf ("Machine: %d cores, %s; archives %lld, %lld and %lld bytes\n\n",
                 juce::SystemStats::getNumCpus(),
                 juce::SystemStats::getOperatingSystemName().toRawUTF8(),
                 (long long) archives.bytes[0].getSize(),
                 (long long) archives.bytes[1].getSize(),
                 (long long) archives.bytes[2].getSize());
    // Output to a pipe or file is buffered, so this brings the machine line out before the long
    // measurements begin.
    std::fflush (stdout);

    if (only.contains ("pass"))
    {
        const auto t = InstallBench::measurePass (archives, runs);
        const auto label = juce::String (" (3 formats, median of ") + juce::String (runs) + ")";

        if (t.error.isNotEmpty())
        {
            errors.add (t.error);
        }
        else
        {
            table.add ("Install pass, real engine, durable" + label, ms (t.engine));
            table.add ("`unzip -o -q`, then `sync -f`" + label, ms (t.unzipDurable));
            table.add ("`bsdtar -xf`, then `sync -f`" + label, ms (t.bsdtarDurable));
            table.add ("`unzip -o -q`, not durable" + label, ms (t.unzip));
            table.add ("`bsdtar -xf`, not durable" + label, ms (t.bsdtar));
            table.add ("zlib inflate into memory, the floor" + label, ms (t.floor));
            // Goals are set only against the peers followed by sync, because the engine's pass is
            // durable too. The rows without sync and the inflate floor are for reference.
            table.ratio ("engine / durable unzip", t.engine / t.unzipDurable, 0.9);
            table.ratio ("engine / durable bsdtar", t.engine / t.bsdtarDurable, 1.0);
            table.add ("engine / bsdtar not durable, for reference", juce::String (t.engine / t.bsdtar, 2) + " x");
            table.add ("engine / floor, for reference", juce::String (t.engine / t.floor, 2) + " x");
        }
    }

    if (only.contains ("memory"))
    {
        // This same program is passed on to be started again with --memory-child, so that what
        // this process already holds does not count in the figures.
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        const auto m = InstallBench::measureMemory (self, archiveFolder);
        const auto largest = (juce::int64) archives.getLargestSize();

        if (m.error.isNotEmpty())
        {
            errors.add (m.error);
        }
        else
        {
            // With 40 MiB idle and a largest archive of 50 MiB the limit is 40 + 1.2 x 50 = 100
            // MiB. A peak of 95 MiB meets it, and the ratio row below shows the same bound as (95
            // - 40) / 50 = 1.10 x.
            const auto limit = m.idleBytes + (juce::int64) (1.2 * (double) largest);
            table.add ("Resident size, idle (child, archives loaded)", mib (m.idleBytes));
            table.add ("Largest archive", mib (largest));
            table.add ("Peak resident size of a pass (child)", mib (m.peakBytes), juce::String (juce::CharPointer_UTF8 ("\xe2\x89\xa4 idle + 1.2 \xc3\x97 largest = ")) + mib (limit), m.peakBytes <= limit ? 1 : 0);
            table.ratio ("(peak - idle) / largest archive", (double) (m.peakBytes - m.idleBytes) / (double) largest, 1.2);
        }
    }

    if (only.contains ("version"))
    {
        const auto v = ScreenBench::measureVersionReading (juce::File (getOption (args, "--small-pe")), juce::File (getOption (args, "--large-pe")));

        if (v.error.isNotEmpty())
        {
            errors.add (v.error);
        }
        else
        {
            table.add ("Version read, " + juce::File::descriptionOfSizeInBytes (v.smallBytes) + " plug-in file", us (v.small));
            table.add ("Version read, " + juce::File::descriptionOfSizeInBytes (v.largeBytes) + " plug-in file", us (v.large));
            // Compares the time for a large file with that for a small one, so a read whose cost
            // grew with the file's size would miss the goal.
            table.ratio ("large / small", v.large / v.small, 1.2);
        }
    }

    if (only.contains ("paint"))
    {
        // JUCE components need its GUI set up first. The object lives to the end of this block, so
        // the GUI is shut down again before the start-up measurement.
        const juce::ScopedJuceInitialiser_GUI gui;
        const auto p = ScreenBench::measurePaint (archives);

        if (p.error.isNotEmpty())
        {
            errors.add (p.error);
        }
        else
        {
            table.add ("MainComponent::paint 600 x 600, none installed", ms (p.none));
            table.add ("MainComponent::paint 600 x 600, all three installed", ms (p.all));
            // Taken from the measurement as it stands, not divided from the two rows above.
            table.ratio ("all / none", p.ratio, 1.1);
            table.add ("of which detection of the three installed formats", ms (p.detection));
        }
    }

    if (only.contains ("startup"))
    {
        const auto s = StartupBench::measure (juce::File (getOption (args, "--installer-probe")), juce::File (getOption (args, "--bare-probe")), startupRuns);
        const auto label = juce::String (" (median of ") + juce::String (startupRuns) + ")";

        if (s.error.isNotEmpty())
        {
            errors.add (s.error);
        }
        else
        {
            table.add ("Exec to first paint, bare JUCE window" + label, ms (s.bare));
            table.add ("Exec to first paint, installer" + label, ms (s.installer));
            table.ratio ("installer / bare window", s.installer / s.bare, 1.2);
        }

        // Sits inside the start-up block, so --only without "startup" skips the font rows too. A
        // failed start-up measurement above does not prevent them.
        if (args.contains ("--font-folders"))
            addFontRows (table, args, startupRuns, errors);
    }

    if (only.contains ("whole"))
        addWholeProcessRows (table, args, runs, errors);

    // Without --pass-probe this is left out silently: no row, no error and no effect on the exit
    // code.
    if (only.contains ("alive") && args.contains ("--pass-probe"))
        addAliveRows (table, args, runs, errors);

    table.print();

    for (const auto& e : errors)
        std::printf ("\nnot measured: %s\n", e.toRawUTF8());

    // Only measurements that failed change the exit code. A goal marked MISSED still returns 0, so
    // a script must read the table to notice it.
    return errors.isEmpty() ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;

    // Starts at 1 to leave out the program's name, so args[0] below is the first real argument.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Both special modes are tested before the private root is made, so they neither create nor
    // delete one. With no arguments args[0] is an empty string, since a juce::StringArray allows
    // an index past its end.
    if (args[0] == "--memory-child")
        return InstallBench::runMemoryChild (juce::File (args[1]));

    if (args[0] == "--profile-pass")
        return InstallBench::runPassesForProfiling (juce::File (args[1]), args[2].getIntValue());

    const auto root = makePrivateRoot ("qf_bench");
    // The result is held so that the root can be deleted first; each return inside runBenchmarks,
    // the early one included, passes through here.
    const auto result = runBenchmarks (args);
    juce::File (juce::String (root)).deleteRecursively();
    return result;
}
