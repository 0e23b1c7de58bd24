#include "platform/PageRelease.h"

#include <cstdint>
#include <windows.h>

void releaseFilePages (const void* data, size_t size)
{
    if (size == 0)
        return;

    // Unlocking pages that were never locked takes them out of the working
    // set; the image's pages wait on the standby list and come back from it,
    // or from the file, when touched again.
    VirtualUnlock (const_cast<void*> (data), size);

    // Wine only unlocks there and keeps every page, but drops the pages of a
    // view of a file on MEM_RESET and reads them from the file again when
    // touched. Windows refuses MEM_RESET on a view of a file, so this does
    // nothing there. Only the pages wholly inside the range are named: a page
    // shared with other data (relocated pointers beside an archive) keeps its bytes.
    static const auto pageSize = []
    {
        SYSTEM_INFO info;
        GetSystemInfo (&info);
        return (uintptr_t) info.dwPageSize;
    }();
    const auto begin = ((uintptr_t) data + pageSize - 1) / pageSize * pageSize;
    const auto end = ((uintptr_t) data + size) / pageSize * pageSize;

    if (begin < end)
        VirtualAlloc ((void*) begin, end - begin, MEM_RESET, PAGE_READONLY);
}
