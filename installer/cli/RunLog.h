#pragma once

#include "platform/AppendFile.h"

#include <juce_core/juce_core.h>

/** The log an unattended run appends to (--log FILE): one line per event,
    each starting with the local time and its offset from UTC, so that runs
    on machines in different time zones can be put side by side. Several runs
    may share one log: each line reaches the file whole, after whatever the
    others have written by then.
*/
class RunLog
{
public:
    /** Opens the file for appending, creating it when missing (its folder must
        exist). False when it cannot be opened; nothing is written then.
    */
    bool open (const juce::File& file);

    /** Appends "<time> <text>" as one line with one write, so that a run that is
        killed still leaves every line written so far and no other run's line
        lands inside it. Does nothing before a successful open. False when the
        line could not be written.
    */
    bool write (const juce::String& text);

    /** ISO 8601 local time with its offset, to the second: "2026-12-18T17:02:42+01:00". */
    static juce::String formatTime (juce::Time time);

private:
    AppendFile file;
};
