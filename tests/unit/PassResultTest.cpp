#include "installer/core/InstallEngine.h"

#include <gtest/gtest.h>

TEST (PassResult, SaysWhatThePassDidOrCouldNotDo)
{
    struct Case
    {
        bool uninstall;
        juce::Array<int> done, failed;
        const char* success;
        const char* failure;
    };

    const Case cases[] = {
        { false, { PluginFormat::VST3, PluginFormat::CLAP }, {}, "Installed VST3, CLAP", "" },
        { true, { PluginFormat::AAX }, {}, "Removed AAX", "" },
        { false, {}, {}, "Nothing was selected", "" },
        { true, {}, {}, "Nothing was selected", "" },
        { false, { PluginFormat::VST3 }, { PluginFormat::AAX }, "", "Could not install AAX" }, // a failure says only that
    };

    for (const auto& c : cases)
    {
        InstallEngine::PassResult result;
        result.uninstall = c.uninstall;
        result.doneFormats = c.done;
        result.failedFormats = c.failed;

        EXPECT_EQ (result.describeSuccess(), juce::String (c.success));
        EXPECT_EQ (result.describeFailure(), juce::String (c.failure));
    }
}

TEST (PassResult, APassRecordsEachDoneFormatInFormatOrder)
{
    std::array<bool, PluginFormat::count> selected { true, false, true };
    const std::array<juce::File, PluginFormat::count> noBundles {}; // nothing to remove: each removal is done

    const auto result = InstallEngine::runPass (selected, noBundles, {}, true);

    EXPECT_EQ (result.doneFormats, juce::Array<int> ({ PluginFormat::VST3, PluginFormat::AAX }));
    EXPECT_EQ (result.describeSuccess(), "Removed VST3, AAX");
}
