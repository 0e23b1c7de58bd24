#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <unistd.h>

// Every test process gets a private home, configuration and temporary folder,
// set before JUCE looks at them, so no test can touch the real user's files.
static std::string makePrivateRoot()
{
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/qf_tests_XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    for (const char* sub : { "/home", "/config", "/tmp" })
        mkdir ((pattern + sub).c_str(), 0700);

    setenv ("HOME", (pattern + "/home").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv ("TMPDIR", (pattern + "/tmp").c_str(), 1);

    // Painting into images needs no display, and without DISPLAY JUCE would try
    // :0, which may be another process's X server that quits under the test.
    setenv ("DISPLAY", ":99999", 1);
    return pattern;
}

int main (int argc, char** argv)
{
    const auto root = makePrivateRoot();
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (juce::String (root)).deleteRecursively();
    return result;
}
