#include "platform/FileLock.h"

#include "platform/FolderSecurity.h"

FileLock::FileLock (const juce::File& lockFile, int waitMilliseconds)
{
    // The locks live in the maker's folder beside the settings file, so whichever
    // of the two comes first makes the folder with the same access rights.
    if (! FolderSecurity::createFolder (lockFile.getParentDirectory()) || ! openFile (lockFile))
        return;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMilliseconds);

    for (;;)
    {
        switch (tryLockOnce())
        {
            case Attempt::taken:
                state = State::held;
                return;
            case Attempt::failed:
                return;
            case Attempt::heldElsewhere:
                break;
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            state = State::busy;
            return;
        }

        juce::Thread::sleep (20);
    }
}

FileLock::~FileLock()
{
    closeFile();
}
