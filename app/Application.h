#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The installer application: one document window holding the installer screen. */
class qf_installerApplication : public juce::JUCEApplication
{
public:
    qf_installerApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;

    /** Every launch is its own process: there is no single-instance check. */
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    //==============================================================================
    /** The square, resizable window with the native title bar. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name);

        /** Quits at once, without confirmation. */
        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> mainWindow;
};
