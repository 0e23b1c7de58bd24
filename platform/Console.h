#pragma once

/** Lets a command-line run's standard output and standard error reach the
    console the program was started from. A Windows GUI program gets no
    console of its own, so it attaches to its parent's; streams the caller
    redirected (a pipe or a file) are kept as they are. On POSIX a closed
    reader makes a write fail rather than end the process (SIGPIPE is ignored).
*/
void attachToParentConsole();
