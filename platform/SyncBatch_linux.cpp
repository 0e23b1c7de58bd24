#include "platform/SyncBatch.h"

#include "platform/Durability.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Two rounds over the files: sync_file_range starts every file's write-back at
// once, then fsync waits for each (and writes its metadata), so the waits
// overlap instead of adding up. The files are opened in groups to stay well
// below the limit of open descriptors.
bool syncFilesThenFolders (const juce::Array<juce::File>& files, const juce::Array<juce::File>& folders)
{
    constexpr int groupSize = 128;
    bool ok = true;

    for (int start = 0; start < files.size(); start += groupSize)
    {
        std::vector<int> fds;

        for (int i = start; i < juce::jmin (files.size(), start + groupSize); ++i)
        {
            const int fd = open (files.getReference (i).getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            ok = fd >= 0 && ok;

            if (fd >= 0)
            {
                sync_file_range (fd, 0, 0, SYNC_FILE_RANGE_WRITE);
                fds.push_back (fd);
            }
        }

        for (const int fd : fds)
        {
            int result;

            do
                result = fsync (fd);
            while (result != 0 && errno == EINTR);

            ok = result == 0 && ok;
            close (fd);
        }
    }

    for (const auto& folder : folders)
        ok = syncFolder (folder) && ok;

    return ok;
}
