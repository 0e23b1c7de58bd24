#pragma once

#include "installer/core/PluginFormat.h"

#include <array>
#include <juce_core/juce_core.h>

/** The installer's command line for unattended use: its forms, the rules
    that make a command line valid, and the texts of --help and --version.
    Parsing only reads its arguments; it touches nothing on disk.
*/
namespace CommandLine
{
/** What a valid command line asks for. */
enum class Action
{
    list, ///< --list: one line per format
    install, ///< --install FORMATS
    uninstall, ///< --uninstall FORMATS
    help, ///< --help
    version ///< --version
};

/** The process's exit codes in unattended use. */
enum ExitCode
{
    succeeded = 0, ///< every named format succeeded (help, version and list always do)
    formatFailed = 1, ///< a named format failed; the others were still done
    usageError = 2 ///< the command line was refused and nothing was done
};

/** A valid command line. */
struct Options
{
    Action action = Action::list;
    std::array<bool, PluginFormat::count> formats {}; ///< the named formats; all of them for --list
    std::array<juce::File, PluginFormat::count> folders {}; ///< each format's --WORD-dir; empty where not given
    juce::File logFile; ///< --log, resolved against the working directory; empty when not given
};

/** The options, or what was wrong with the command line. */
struct ParseResult
{
    Options options;
    juce::String error; ///< e.g. "unknown format 'vst2'"; empty for a valid command line

    bool isValid() const noexcept { return error.isEmpty(); }
};

/** Parses the arguments that follow the program's name. Options take their
    value as the next argument or after "=". --help, then --version, wins
    wherever it stands; otherwise exactly one of --list, --install and
    --uninstall must be given. A relative --log file is taken from the
    working directory.
*/
ParseResult parse (const juce::StringArray& arguments, const juce::File& workingDirectory);

/** The line printed on standard error for a refused command line:
    "qf_installer: <error> (see qf_installer --help)".
*/
juce::String getUsageErrorLine (const juce::String& error);

/** The usage, with the forms, the options and one line on exit codes. */
juce::String getHelpText();

/** "qf_installer 1.3.0 (Fernwick4 4.2.0)". */
juce::String getVersionLine();

/** The command line as one text for the log, arguments with spaces quoted. */
juce::String describe (const juce::StringArray& arguments);
} // namespace CommandLine
