#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/** A reliability child (ReliabilityChild.cpp) started with the test's environment, its
    standard output read through a pipe, so a test can wait for a line and then kill it.
    A launcher (a program and its arguments, e.g. strace) may run the child.
*/
class ChildProcess
{
public:
    explicit ChildProcess (const juce::StringArray& arguments, const juce::StringArray& launcher = {})
    {
        int fds[2];

        if (pipe (fds) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose (&actions, fds[0]);

        juce::StringArray all (launcher);
        all.add (QF_RELIABILITY_CHILD);
        all.addArray (arguments);
        std::vector<char*> argv;

        for (auto& argument : all)
            argv.push_back (const_cast<char*> (argument.toRawUTF8()));

        argv.push_back (nullptr);

        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
        close (fds[1]);
        output = fds[0];
    }

    ~ChildProcess()
    {
        if (pid > 0 && ! finished)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }

        if (output >= 0)
            close (output);
    }

    bool started() const noexcept { return pid > 0; }

    /** Reads output until a whole line equal to the text has arrived; false at its end. */
    bool waitForLine (const juce::String& line)
    {
        for (;;)
        {
            if (juce::StringArray::fromLines (text).contains (line))
                return true;

            if (! readMore())
                return false;
        }
    }

    void killNow() const { kill (pid, SIGKILL); }

    /** True once the process has ended; never waits. */
    bool hasEnded()
    {
        if (! finished && waitpid (pid, &status, WNOHANG) == pid)
            finished = true;

        return finished;
    }

    /** Waits for the end; reads what is left of the output. */
    int wait()
    {
        while (readMore())
        {
        }

        if (! finished)
        {
            waitpid (pid, &status, 0);
            finished = true;
        }

        return status;
    }

    bool wasKilled() const noexcept { return finished && WIFSIGNALED (status); }
    bool exitedWith (int code) const noexcept { return finished && WIFEXITED (status) && WEXITSTATUS (status) == code; }
    const juce::String& getOutput() const noexcept { return text; }

private:
    bool readMore()
    {
        char buffer[4096];
        const auto n = read (output, buffer, sizeof (buffer));

        if (n <= 0)
            return false;

        text += juce::String::fromUTF8 (buffer, (int) n);
        return true;
    }

    pid_t pid = -1;
    int output = -1;
    int status = 0;
    bool finished = false;
    juce::String text;
};
