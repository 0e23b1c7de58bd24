#include "platform/FileVersion.h"

#include "platform/PeVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Off Windows there is no system call for this, so the plug-in binaries (which are
// Windows PE images in every bundle this installer ships) are read by our own reader.
juce::String readPluginFileVersion (const juce::File& pluginFile)
{
    return readPeFileVersion (pluginFile);
}

namespace
{
/** Positioned reads from an open descriptor whose length is already known: no
    seek before each read and no second look at the path for the length, as a
    juce::FileInputStream makes.
*/
class DescriptorStream final : public juce::InputStream
{
public:
    DescriptorStream (int descriptor, juce::int64 length)
        : fd (descriptor), totalLength (length)
    {
    }

    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override { return position >= totalLength; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, totalLength, newPosition);
        return true;
    }

    int read (void* destination, int numBytes) override
    {
        if (numBytes <= 0)
            return 0;

        const auto got = ::pread (fd, destination, (size_t) numBytes, (off_t) position);

        if (got <= 0)
            return 0;

        position += got;
        return (int) got;
    }

private:
    const int fd;
    const juce::int64 totalLength;
    juce::int64 position = 0;
};
} // namespace

RegularFileVersion readRegularPluginFileVersion (const juce::File& pluginFile)
{
    RegularFileVersion found;
    const auto path = pluginFile.getFullPathName();
    struct stat info;

    // stat() follows links and looks only at the inode: it never blocks on a pipe.
    if (path.isEmpty() || stat (path.toRawUTF8(), &info) != 0)
        return found;

    found.exists = true;
    found.regular = S_ISREG (info.st_mode);

    if (! found.regular)
        return found;

    // Should a pipe take the file's place after the look, O_NONBLOCK keeps the
    // open and the reads from waiting on it: they find nothing and the version is empty.
    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);

    if (fd < 0)
        return found;

    DescriptorStream stream (fd, (juce::int64) info.st_size);
    // The same 1 KB buffer readPeFileVersion (File) reads through.
    juce::BufferedInputStream buffered (stream, 1024);
    found.version = readPeFileVersion (buffered);
    ::close (fd);
    return found;
}
