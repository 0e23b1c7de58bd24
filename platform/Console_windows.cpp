#include "platform/Console.h"

#include <cstdio>
#include <windows.h>

namespace
{
bool hasNoHandle (DWORD which)
{
    const auto handle = GetStdHandle (which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}
} // namespace

void attachToParentConsole()
{
    // A caller that redirected a stream (a deployment tool reading a pipe,
    // "> file" in cmd or PowerShell) handed it over: it stays as it is.
    const auto needsOutput = hasNoHandle (STD_OUTPUT_HANDLE);
    const auto needsError = hasNoHandle (STD_ERROR_HANDLE);

    if (! (needsOutput || needsError) || ! AttachConsole (ATTACH_PARENT_PROCESS))
        return;

    if (needsOutput)
        std::freopen ("CONOUT$", "w", stdout);

    if (needsError)
        std::freopen ("CONOUT$", "w", stderr);
}
