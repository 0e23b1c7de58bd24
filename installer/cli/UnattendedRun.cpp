/*
 * Carries one command line from its arguments to an exit code. Parsing comes first, and a refused
 * line, help or version ends the run before a log is opened or a model built. Otherwise the log is
 * opened, the model is made from the setup, and either the listing or the install/uninstall path
 * drives it. Both paths read the settings before laying the run's folders over them, and send
 * their lines through one shared reporter, which pairs the console with the log.
 */
#include "installer/cli/UnattendedRun.h"

#include "installer/cli/CommandLine.h"
#include "installer/cli/RunLog.h"
#include "installer/core/ProductInfo.h"

#include <cstdio>

namespace UnattendedRun
{
namespace
{
    juce::String getFormatName (int formatIndex)
    {
        return PluginFormat::get (formatIndex).formatName;
    }

    /** Prints each line and appends it to the log; remembers a log that could not be written. */
    class Reporter
    {
    public:
        Reporter (const Output& o, RunLog& l) : output (o), log (l) {}

        void line (const juce::String& text)
        {
            output.standardOutput (text);
            logOnly (text);
        }

        /** "qf_installer: warning: <text>" on standard error and in the log. */
        void warning (const juce::String& text)
        {
            const auto line = juce::String (ProductInfo::installerName) + ": warning: " + text;
            output.standardError (line);
            logOnly (line);
        }

        // Each call tries the log again, even after a failed write; only the message about the
        // failure is held to one per run. That message goes straight to standard error, since
        // sending it through warning() would come back here.
        void logOnly (const juce::String& text)
        {
            if (logWanted && ! log.write (text) && ! logFailed)
            {
                // The run goes on: the installation matters more than its record.
                logFailed = true;
                output.standardError (juce::String (ProductInfo::installerName) + ": the log could not be written");
            }
        }

        // Stays false without --log. A write to an unopened log returns false, so without this
        // flag such a run would complain about a log nobody asked for.
        bool logWanted = false;

    private:
        const Output& output;
        RunLog& log;
        bool logFailed = false;
    };

    /** The run's --*-dir folders, in force for this run only: the settings file keeps its own. */
    void applyOverrides (InstallerModel& model, const CommandLine::Options& options)
    {
        // An empty path means the option was not given, and that format keeps the folder from the
        // settings.
        for (int i = 0; i < PluginFormat::count; ++i)
            if (options.folders[(size_t) i].getFullPathName().isNotEmpty())
                model.setFolder (i, options.folders[(size_t) i]);
    }

    void list (const CommandLine::Options& options, InstallerModel& model, Reporter& reporter)
    {
        // Read-only: no file written, no bundle settled.
        for (const auto& warning : model.readSettings())
            reporter.warning (warning);

        applyOverrides (model, options);

        for (int i = 0; i < PluginFormat::count; ++i)
        {
            const auto result = model.detectInstallState (i);
            const auto path = model.getBundleFile (i).getFullPathName();

            // Empty fields become "-" so that a line has four tab-separated columns whatever was
            // found: a format without a destination ends in "-", tab, "-".
            reporter.line (getFormatName (i) + "\t" + getInstallStateLabel (result.state) + "\t"
                           + (result.version.isEmpty() ? juce::String ("-") : result.version) + "\t"
                           + (path.isEmpty() ? juce::String ("-") : path));
        }
    }

    int installOrUninstall (const CommandLine::Options& options, InstallerModel& model, Reporter& reporter)
    {
        const auto uninstall = options.action == CommandLine::Action::uninstall;

        // No folder is made here: an install makes its own, a removal needs none.
        for (const auto& warning : model.loadOrCreateSettings())
            reporter.warning (warning);

        applyOverrides (model, options);
        // Comes after the overrides, so that leftovers are looked for beside the bundles this run
        // will touch.
        model.recoverBundles();

        // The named formats, whatever is installed.
        model.setSelection (options.formats);
        const auto& result = model.runPass (uninstall);

        for (int i = 0; i < PluginFormat::count; ++i)
        {
            if (! options.formats[(size_t) i])
                continue;

            const auto name = getFormatName (i);
            const auto folder = model.getFolder (i).getFullPathName();
            const auto failure = result.failures[(size_t) i];
            // Without a folder this stays empty, so the failure line reads "Could not install
            // <name>: it has no destination folder", with no dangling " in ".
            const auto where = folder.isEmpty() ? juce::String() : (uninstall ? " from " : " in ") + folder;

            if (failure != InstallEngine::Failure::none)
                reporter.line ((uninstall ? "Could not remove " : "Could not install ") + name + where + ": " + InstallEngine::describeFailure (failure, name));
            else if (! uninstall)
                reporter.line ("Installed " + name + where);
            else if (! result.absentFormats.contains (i))
                reporter.line ("Removed " + name + where);
            else if (folder.isEmpty())
                reporter.line (name + " was not installed: it has no destination folder");
            else
                reporter.line (name + " was not installed in " + folder);
        }

        // A format that was not there to remove counts as absent, not failed, so uninstalling
        // twice still succeeds.
        return result.succeeded() ? CommandLine::succeeded : CommandLine::formatFailed;
    }
} // namespace

Setup getMachineSetup()
{
    Setup setup;
    // Assigns only the base part; the working directory is filled in separately below.
    static_cast<InstallerModel::Setup&> (setup) = InstallerModel::getMachineSetup();
    setup.workingDirectory = juce::File::getCurrentWorkingDirectory();
    return setup;
}

Output getStandardStreams()
{
    const auto printer = [] (std::FILE* stream)
    {
        return [stream] (const juce::String& line)
        {
            // The joined string is a temporary that lives until fputs returns, so the raw pointer
            // stays valid for the call.
            std::fputs ((line + "\n").toRawUTF8(), stream);
            std::fflush (stream);
            };
    };

    return { printer (stdout), printer (stderr) };
}

int run (const juce::StringArray& arguments, const Setup& setup, const Output& output)
{
    const auto parsed = CommandLine::parse (arguments, setup.workingDirectory);

    if (! parsed.isValid())
    {
        output.standardError (CommandLine::getUsageErrorLine (parsed.error));
        return CommandLine::usageError;
    }

    const auto& options = parsed.options;

    if (options.action == CommandLine::Action::help)
    {
        // The printer adds its own line ending, so a trailing one here would show as a blank line.
        output.standardOutput (CommandLine::getHelpText().trimEnd());
        return CommandLine::succeeded;
    }

    if (options.action == CommandLine::Action::version)
    {
        output.standardOutput (CommandLine::getVersionLine());
        return CommandLine::succeeded;
    }

    RunLog log;
    Reporter reporter (output, log);

    if (options.logFile.getFullPathName().isNotEmpty())
    {
        if (! log.open (options.logFile))
        {
            output.standardError (CommandLine::getUsageErrorLine ("cannot open the log file '" + options.logFile.getFullPathName() + "'"));
            return CommandLine::usageError;
        }

        reporter.logWanted = true;
    }

    // Logged before the model exists, so a run that is killed later still shows what it was asked
    // to do.
    reporter.logOnly ("command: " + CommandLine::describe (arguments));

    auto exitCode = (int) CommandLine::succeeded;
    InstallerModel model (setup);

    if (options.action == CommandLine::Action::list)
        list (options, model, reporter);
    else
        exitCode = installOrUninstall (options, model, reporter);

    // A log that has the command line but not this one points to a run that did not reach its end.
    reporter.logOnly ("exit code: " + juce::String (exitCode));
    return exitCode;
}
} // namespace UnattendedRun
