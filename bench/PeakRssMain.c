/* qf_peak_rss RESULT_FILE PROGRAM [ARGS...]: runs the program and writes
   "EXIT_CODE PEAK_KIB" to RESULT_FILE. A child's ru_maxrss counts the memory
   of the process that exec'd it, so the benchmark, which holds the archives,
   cannot read its children's peaks itself; this small process stands between. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc < 3)
        return 2;

    const pid_t pid = fork();

    if (pid < 0)
        return 2;

    if (pid == 0)
    {
        execvp (argv[2], argv + 2);
        _exit (127);
    }

    int status = 0;
    struct rusage usage;

    if (wait4 (pid, &status, 0, &usage) != pid)
        return 2;

    FILE* result = fopen (argv[1], "w");

    if (result == NULL)
        return 2;

    fprintf (result, "%d %ld\n", WIFEXITED (status) ? WEXITSTATUS (status) : -1, usage.ru_maxrss);
    fclose (result);
    return 0;
}
