#include "installer/core/PassRunner.h"
#include "../TestSupport.h"
#include "installer/core/Detection.h"
#include "installer/core/ZipCatalog.h"
#include "platform/FileLock.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>
#include <optional>

using namespace TestSupport;

namespace
{
const auto embedded = EmbeddedResources::getFormatArchives();

std::array<juce::File, PluginFormat::count> bundlesIn (const juce::File& folder)
{
    std::array<juce::File, PluginFormat::count> bundles;

    for (int i = 0; i < PluginFormat::count; ++i)
        bundles[(size_t) i] = makeBundleFile (folder.getChildFile (PluginFormat::get (i).formatName), runTimeProductName(), i);

    return bundles;
}

juce::int64 filesSize (const InstallEngine::Archive& archive)
{
    juce::int64 total = 0;
    const ZipCatalog catalog (archive.data, archive.size);

    for (const auto& entry : catalog.getEntries())
        total += entry.uncompressedSize;

    return total;
}
} // namespace

// The window asks a running pass to stop when it is closed. Another installer
// holds the CLAP bundle, so the pass is seen waiting on CLAP with VST3 whole;
// the stop then lets CLAP finish and never begins AAX.
TEST (PassRunner, AStopFinishesTheBundleUnderWayAndBeginsNoOther)
{
    TemporaryFolder root;
    const auto bundles = bundlesIn (root.get());
    std::optional<FileLock> otherInstaller;
    otherInstaller.emplace (InstallEngine::getLockFile (bundles[PluginFormat::CLAP]), 0);
    ASSERT_EQ (otherInstaller->getState(), FileLock::State::held);

    PassRunner runner ({ true, true, true }, bundles, embedded, false);
    runner.start();

    while (runner.getProgress().format != PluginFormat::CLAP && ! runner.isFinished())
        juce::Thread::yield();

    ASSERT_FALSE (runner.isFinished()) << "the pass waits for the CLAP bundle's lock";
    EXPECT_EQ (listTree (bundles[PluginFormat::VST3].getParentDirectory()).size(), 8) << "VST3 is in place, whole";
    EXPECT_FALSE (bundles[PluginFormat::CLAP].exists());

    runner.requestStop();
    otherInstaller.reset();
    runner.waitUntilFinished();

    const auto& result = runner.getResult();
    EXPECT_EQ (result.doneFormats, juce::Array<int> ({ PluginFormat::VST3, PluginFormat::CLAP }));
    EXPECT_TRUE (result.failedFormats.isEmpty());
    EXPECT_EQ (runner.getSelection(), (std::array<bool, PluginFormat::count> { false, false, true })) << "AAX not begun, still selected";
    EXPECT_TRUE (bundles[PluginFormat::CLAP].existsAsFile());
    EXPECT_FALSE (bundles[PluginFormat::AAX].getParentDirectory().exists());
    EXPECT_FALSE (InstallEngine::getStagingPath (bundles[PluginFormat::CLAP]).exists());

    // The progress ends on the last bundle written, all of its bytes counted.
    EXPECT_EQ (runner.getProgress().format, PluginFormat::CLAP);
    EXPECT_EQ (runner.getProgress().bytesTotal, filesSize (embedded[PluginFormat::CLAP]));
    EXPECT_EQ (runner.getProgress().bytesDone, runner.getProgress().bytesTotal);
}
