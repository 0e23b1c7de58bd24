#pragma once

#include "installer/core/InstallerModel.h"

#include <functional>
#include <juce_core/juce_core.h>

/** Unattended use: a command line run to its end without a window, over the
    same installer model as the screen. A run
    prints one line per format and returns the process's exit code.
*/
namespace UnattendedRun
{
/** What a run works on: the model's setup, and where the run was started. */
struct Setup : InstallerModel::Setup
{
    juce::File workingDirectory; ///< what a relative --log file is taken from
};

/** The machine's settings file and default folders, the embedded archives
    and the process's working directory.
*/
Setup getMachineSetup();

/** Where a run prints: each call is one line, without its line ending. */
struct Output
{
    std::function<void (const juce::String&)> standardOutput;
    std::function<void (const juce::String&)> standardError;
};

/** The process's standard output and standard error, flushed line by line. */
Output getStandardStreams();

/** Parses the arguments (those after the program's name) and runs them.

    A refused command line (or a log that cannot be opened) prints one line
    on standard error and returns CommandLine::usageError having changed
    nothing on disk. --list reads the settings file without writing it and
    runs no recovery. --install and --uninstall read or create the settings
    file, put the run's --*-dir folders in force (the file keeps its own),
    settle what a killed pass left beside each bundle, run one pass over the
    named formats and return formatFailed when any of them failed.
*/
int run (const juce::StringArray& arguments, const Setup& setup, const Output& output);
} // namespace UnattendedRun
