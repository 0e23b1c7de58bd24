#pragma once

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

/** Gives this process, and the processes it starts, a private home,
    configuration and temporary folder below a new folder named after the
    prefix, set before JUCE looks at them: nothing run this way touches the
    user's files. Returns the new folder.
*/
inline std::string makePrivateRoot (const char* prefix)
{
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/" + prefix + "_XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    for (const char* sub : { "/home", "/config", "/tmp" })
        mkdir ((pattern + sub).c_str(), 0700);

    setenv ("HOME", (pattern + "/home").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv ("TMPDIR", (pattern + "/tmp").c_str(), 1);
    return pattern;
}
