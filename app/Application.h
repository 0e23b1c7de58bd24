#pragma once

#include "platform/PendingInput.h"
#include "platform/RepaintFlush.h"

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

    /** Without arguments opens the window; with any, runs them unattended
        (UnattendedRun) and quits with the run's exit code, making no window.
    */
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

        /** Keeps the window's own resize corner at the bottom right. */
        void resized() override;

    private:
        /** A resize corner that draws nothing: the screen paints its grip dots there. */
        struct ResizeCorner : public juce::ResizableCornerComponent
        {
            using ResizableCornerComponent::ResizableCornerComponent;
            void paint (juce::Graphics&) override {}
        };

        // With the native title bar JUCE hides its own corner, and on X11 the window
        // manager learns only the size limits, not the fixed aspect: this corner
        // resizes through the window's constrainer on every platform.
        std::unique_ptr<ResizeCorner> resizeCorner;

        // Sends the pending repaints where the system gives no vertical blank
        // (Wine); a member, so it stops before the window itself goes.
        std::unique_ptr<RepaintFlush> repaintFlush;

        // Hands on input that JUCE has received but not yet handled (X11).
        std::unique_ptr<PendingInput> pendingInput;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> mainWindow;
};
