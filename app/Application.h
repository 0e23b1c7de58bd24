#pragma once

#include "app/WindowGeometry.h"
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
    class MainWindow : public juce::DocumentWindow,
                       private juce::Timer
    {
    public:
        explicit MainWindow (const juce::String& name);

        /** Quits at once, without confirmation. */
        void closeButtonPressed() override;

        /** Keeps the window's own resize corner at the screen's bottom right, and
            settles a client area the platform left unsquare.
        */
        void resized() override;

        /** The screen is the largest square centred in the client area. */
        juce::BorderSize<int> getContentComponentBorder() override;

        /** Fills what the screen leaves free with the screen's background. */
        void paint (juce::Graphics& g) override;

    private:
        // Long enough for a window manager's drag to deliver its next size.
        static constexpr int settleDelayMs = 300;

        void timerCallback() override;
        bool clientIsSettled() const;
        bool sizeIsHeld();

        // The frame is the peer's at the moment asked: it changes with the
        // display's scale and, on X11, arrives only once the window manager
        // has framed the window.
        WindowGeometry::ClientSquareConstrainer clientConstrainer { [this]
                                                                    {
            if (auto* peer = getPeer())
                if (const auto frame = peer->getFrameSizeIfPresent())
                    return *frame;
            return juce::BorderSize<int>();
        } };

        // The client bounds the last time they were square: which edges moved
        // since then tells which side leads when the window settles.
        juce::Rectangle<int> lastSquareBounds;

        // The last settle: the bounds it started from and the square it compared
        // with. A window manager that still held its frame hands the same bounds
        // back once the drag ends; that settles again the same way, not against
        // the square the settle itself asked for.
        juce::Rectangle<int> settledFrom, settledAgainst;
        int settlesHandedBack = 0;

        // Where the pointer was at the last look: a moving pointer may be
        // dragging a frame the program cannot see held.
        juce::Point<float> pointerAtLastLook;

        /** A resize corner that draws nothing: the screen paints its grip dots there. */
        struct ResizeCorner : public juce::ResizableCornerComponent
        {
            using ResizableCornerComponent::ResizableCornerComponent;
            void paint (juce::Graphics&) override {}
        };

        // With the native title bar JUCE hides its own corner: this one resizes
        // through the window's constrainer on every platform.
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
