#include "platform/FileKind.h"

#include <sys/stat.h>

// stat only: opening a named pipe for reading would wait for a writer.
bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return file.getFullPathName().isNotEmpty()
           && stat (file.getFullPathName().toRawUTF8(), &info) == 0
           && S_ISREG (info.st_mode);
}
