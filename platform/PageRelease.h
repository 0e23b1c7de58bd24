#pragma once

#include <cstddef>

/** Gives back to the system every memory page that holds a byte of the range.
    The range must lie in a read-only view of a file, such as the executable's
    own data: a later read maps a page in again from the file, so nothing is
    lost, but bytes already read stop counting towards the process's memory.
*/
void releaseFilePages (const void* data, size_t size);
