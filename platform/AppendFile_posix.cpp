#include "platform/AppendFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

AppendFile::~AppendFile()
{
    if (isOpen())
        ::close ((int) handle);
}

bool AppendFile::open (const juce::File& file)
{
    if (isOpen() || file.getFullPathName().isEmpty())
        return false;

    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);

    if (fd < 0)
        return false;

    handle = fd;
    return true;
}

bool AppendFile::append (const void* data, size_t numBytes)
{
    if (! isOpen())
        return false;

    // One write: with O_APPEND the system places it at the end whole, whatever
    // other writers do. Only an interrupted call is repeated.
    for (;;)
    {
        const auto written = ::write ((int) handle, data, numBytes);

        if (written >= 0)
            return (size_t) written == numBytes;

        if (errno != EINTR)
            return false;
    }
}

bool AppendFile::isOpen() const noexcept
{
    return handle >= 0;
}
