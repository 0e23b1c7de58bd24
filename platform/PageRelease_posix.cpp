#include "platform/PageRelease.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

void releaseFilePages (const void* data, size_t size)
{
    static const auto pageSize = (uintptr_t) sysconf (_SC_PAGESIZE);
    const auto begin = (uintptr_t) data / pageSize * pageSize;
    const auto end = ((uintptr_t) data + size + pageSize - 1) / pageSize * pageSize;

    // On a private view of a file that was never written, dropping the pages
    // discards nothing: the next touch reads them from the file again.
    if (size > 0)
        madvise ((void*) begin, end - begin, MADV_DONTNEED);
}
