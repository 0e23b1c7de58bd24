#include "platform/Console.h"

// A POSIX program always has the caller's standard streams.
void attachToParentConsole()
{
}
