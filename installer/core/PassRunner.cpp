/*
 * Runs one pass on its own thread over copies of the selection and paths, then publishes the
 * result through a flag and an event.
 */
#include "installer/core/PassRunner.h"

PassRunner::PassRunner (const std::array<bool, PluginFormat::count>& selected,
                        const std::array<juce::File, PluginFormat::count>& bundlesToUse,
                        const std::array<InstallEngine::Archive, PluginFormat::count>& archivesToUse,
                        bool uninstallMode)
    : juce::Thread ("qf_installer pass"),
      selection (selected),
      bundles (bundlesToUse),
      archives (archivesToUse),
      uninstall (uninstallMode)
{
}

PassRunner::~PassRunner()
{
    requestStop();

    // Never killed: the bundle under way is swapped whole or not at all.
    if (isThreadRunning())
        stopThread (-1);
}

void PassRunner::start() { startThread(); }

void PassRunner::waitUntilFinished() { finishedEvent.wait (-1); }

void PassRunner::run()
{
    result = InstallEngine::runPass (selection, bundles, archives, uninstall, &progress);
    // Set after the result, so a reader that sees true finds it complete, and before the signal,
    // so a woken waiter sees true.
    finished = true;
    finishedEvent.signal();
}
