#pragma once

#include <juce_core/juce_core.h>

/** An exclusive lock on a lock file, shared by every process on the machine
    that can open the file (of any user), held until the object is destroyed
    or the process ends, however it ends. The lock file is created when
    missing and never removed: a lock file that stays behind is only a name.
    Only a regular file serves: opening never waits and never follows a link,
    so a pipe, a folder or a link planted at the lock's name cannot hang the
    program or stand in for the lock.
*/
class FileLock
{
public:
    enum class State
    {
        held, ///< this object holds the lock
        busy, ///< another holder kept it for the whole wait
        notAFile, ///< something else is at the lock's name: a folder, a link, a pipe or a device
        unavailable ///< the lock file cannot be created or opened
    };

    /** Tries to take the lock, waiting up to the given time for another holder. */
    FileLock (const juce::File& lockFile, int waitMilliseconds);
    ~FileLock();

    State getState() const noexcept { return state; }

private:
    juce::pointer_sized_int handle = -1;
    State state = State::unavailable;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
