#pragma once

#include "installer/core/InstallEngine.h"

/** One install or removal pass on a thread of its own, so that the window
    keeps answering and can draw the pass's progress while it runs. A stop
    request finishes the bundle under way and begins no other; destroying the
    runner waits for that, so a bundle is never left half swapped.
*/
class PassRunner : private juce::Thread
{
public:
    /** The pass as InstallEngine::runPass takes it; the archives must outlive the runner. */
    PassRunner (const std::array<bool, PluginFormat::count>& selected,
                const std::array<juce::File, PluginFormat::count>& bundles,
                const std::array<InstallEngine::Archive, PluginFormat::count>& archives,
                bool uninstall);

    /** Asks the pass to stop and waits for the bundle under way. */
    ~PassRunner() override;

    /** Starts the pass; call once. */
    void start();

    /** True once the pass has ended: the result and selection may be read. */
    bool isFinished() const noexcept { return finished; }

    /** Blocks until the pass has ended. */
    void waitUntilFinished();

    /** The pass ends after the bundle under way; the formats not begun keep their selection. */
    void requestStop() noexcept { progress.stopRequested = true; }

    /** Which format, and how many of its bytes, the pass is writing now. */
    const InstallEngine::PassProgress& getProgress() const noexcept { return progress; }

    /** Once finished: what the pass did. */
    const InstallEngine::PassResult& getResult() const noexcept { return result; }

    /** Once finished: the selection as the pass left it (each format it processed deselected). */
    const std::array<bool, PluginFormat::count>& getSelection() const noexcept { return selection; }

private:
    void run() override;

    std::array<bool, PluginFormat::count> selection;
    const std::array<juce::File, PluginFormat::count> bundles;
    const std::array<InstallEngine::Archive, PluginFormat::count> archives;
    const bool uninstall;

    InstallEngine::PassProgress progress;
    InstallEngine::PassResult result;
    std::atomic<bool> finished { false };
    juce::WaitableEvent finishedEvent { true };

    JUCE_DECLARE_NON_COPYABLE (PassRunner)
};
