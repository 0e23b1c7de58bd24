#include "platform/PageRelease.h"

#include <windows.h>

void releaseFilePages (const void* data, size_t size)
{
    // Unlocking pages that were never locked takes them out of the working
    // set; the image's pages wait on the standby list and come back from it,
    // or from the file, when touched again.
    if (size > 0)
        VirtualUnlock (const_cast<void*> (data), size);
}
