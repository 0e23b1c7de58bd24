#include "app/Application.h"
#include "installer/MainComponent.h"

#include <cstdio>

// The installer as shipped, made to install every format as soon as its window
// is up, with a 10 ms timer on the message thread: the longest gap between two
// of its callbacks is the longest the window could have waited for an answer.
// Prints "<longest gap in ms> <callbacks>" when the pass has ended.
class PassProbeApplication : public qf_installerApplication,
                             private juce::Timer
{
public:
    void initialise (const juce::String& commandLine) override
    {
        qf_installerApplication::initialise (commandLine);
        auto* window = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (0));
        screen = window != nullptr ? dynamic_cast<MainComponent*> (window->getContentComponent()) : nullptr;

        if (screen == nullptr)
        {
            std::fprintf (stderr, "no screen to probe\n");
            std::_Exit (2);
        }

        screen->buttonClicked (screen->findButton ("SELECT_ALL"));
        screen->startPass();
        last = juce::Time::getMillisecondCounterHiRes();
        startTimer (10);
    }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longest = juce::jmax (longest, now - last);
        last = now;
        ++callbacks;

        if (! screen->getModel().isPassRunning())
        {
            std::printf ("%.1f %d\n", longest, callbacks);
            std::fflush (stdout);
            std::_Exit (screen->getModel().getPassResult().succeeded() ? 0 : 3);
        }
    }

    MainComponent* screen = nullptr;
    double last = 0.0, longest = 0.0;
    int callbacks = 0;
};

START_JUCE_APPLICATION (PassProbeApplication)
