#include "platform/Console.h"

#include <csignal>

// A POSIX program always has the caller's standard streams. A reader that goes
// away (`| head`, a closed pipe) must not end the run with SIGPIPE part-way
// through an install or before its log is complete: writes then fail instead.
void attachToParentConsole()
{
    std::signal (SIGPIPE, SIG_IGN);
}
