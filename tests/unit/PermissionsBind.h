#pragma once

#include <functional>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

/** Runs the body in a child process that permissions bind: as root, without the
    capabilities that let root write and delete whatever the permissions say. The
    body's result is the child's exit status.
*/
inline bool runWherePermissionsBind (const std::function<bool()>& body)
{
    const auto child = fork();

    if (child == 0)
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[2] {};

        if (syscall (SYS_capget, &header, data) != 0)
            _exit (3);

        for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
            data[capability / 32].effective &= ~(1u << (capability % 32));

        if (syscall (SYS_capset, &header, data) != 0)
            _exit (3);

        _exit (body() ? 0 : 1);
    }

    int status = 0;
    return child > 0 && waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
