#include "tests/PrivateRoot.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <unistd.h>

// Every test process gets a private home, configuration and temporary folder.
// Painting into images needs no display, and without DISPLAY JUCE would try
// :0, which may be another process's X server that quits under the test.
static std::string makeTestEnvironment()
{
    const auto root = makePrivateRoot ("qf_tests");
    setenv ("DISPLAY", ":99999", 1);
    return root;
}

int main (int argc, char** argv)
{
    const auto root = makeTestEnvironment();
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (juce::String (root)).deleteRecursively();
    return result;
}
