/*
 * Checks the wording of a pass's result and which formats a removal counts as done. The first test
 * fills a result by hand and reads its two texts. The other two run a real removal pass through
 * InstallEngine::runPass, one with bundles laid out in a temporary folder and one with no
 * destinations, then compare the result, and in the folder test also what is left on disk.
 */
#include "../TestSupport.h"
#include "installer/core/Detection.h"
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

TEST (PassResult, ARemovalReportsOnlyTheBundlesThatWereThere)
{
    struct Case
    {
        const char* name;
        // Indexed by format: { true, false, true } selects VST3 and AAX and leaves CLAP alone.
        std::array<bool, PluginFormat::count> selected;
        std::array<bool, PluginFormat::count> present; ///< a bundle placed before the pass
        juce::Array<int> done;
        const char* success;
    };

    // The "none there" row has a VST3 bundle that is not selected, so it separates "Nothing was
    // removed" from "Nothing was selected".
    const Case cases[] = {
        { "one of two there", { true, false, true }, { true, false, false }, { PluginFormat::VST3 }, "Removed VST3" },
        { "both there", { true, false, true }, { true, true, true }, { PluginFormat::VST3, PluginFormat::AAX }, "Removed VST3, AAX" },
        { "none there", { false, true, true }, { true, false, false }, {}, "Nothing was removed" },
        { "nothing selected", { false, false, false }, { true, true, true }, {}, "Nothing was selected" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestSupport::TemporaryFolder folder;
        std::array<juce::File, PluginFormat::count> bundles;

        for (int i = 0; i < PluginFormat::count; ++i)
        {
            bundles[(size_t) i] = makeBundleFile (folder.get(), TestSupport::runTimeProductName(), i);

            // Creating Contents also creates the bundle folder above it, which is what makes the
            // bundle exist.
            if (c.present[(size_t) i])
                bundles[(size_t) i].getChildFile ("Contents").createDirectory();
        }

        auto selected = c.selected;
        const auto result = InstallEngine::runPass (selected, bundles, {}, true);

        EXPECT_EQ (result.doneFormats, c.done);
        EXPECT_EQ (result.describeSuccess(), juce::String (c.success));

        // A bundle survives only if it was there and not selected. In "both there", CLAP stays
        // while VST3 and AAX go.
        for (int i = 0; i < PluginFormat::count; ++i)
            EXPECT_EQ (bundles[(size_t) i].exists(), c.present[(size_t) i] && ! c.selected[(size_t) i]);
    }
}

TEST (PassResult, AFormatWithoutADestinationHasNothingToRemove)
{
    std::array<bool, PluginFormat::count> selected { true, false, true };
    // Default-constructed files have an empty path, which stands for a format without a
    // destination. The pass must still count as succeeded.
    const std::array<juce::File, PluginFormat::count> noBundles {};

    const auto result = InstallEngine::runPass (selected, noBundles, {}, true);

    EXPECT_TRUE (result.succeeded());
    EXPECT_TRUE (result.doneFormats.isEmpty());
    EXPECT_EQ (result.describeSuccess(), "Nothing was removed");
}
