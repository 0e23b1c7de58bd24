#pragma once

#include <juce_core/juce_core.h>

/** An exclusive lock on a lock file, shared by every process on the machine
    that can open the file (of any user), held until the object is destroyed
    or the process ends, however it ends. The lock file is created when
    missing and never removed: a lock file that stays behind is only a name.
    A missing folder for it is made as the maker's folder is (FolderSecurity).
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
    //==============================================================================
    // What each platform does (FileLock_<platform>.cpp); the wait is shared.
    enum class Attempt
    {
        taken,
        heldElsewhere,
        failed
    };

    /** Opens the lock file, creating it, without waiting and without following
        a link; false with the state set when it cannot serve as the lock.
    */
    bool openFile (const juce::File& lockFile);

    /** One try at the lock on the open file that never waits. */
    Attempt tryLockOnce() const;

    void closeFile();

    juce::pointer_sized_int handle = -1;
    State state = State::unavailable;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
