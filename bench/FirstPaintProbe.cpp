/*
 * Covers the first top-level window with a transparent, click-through component whose first paint
 * prints the time and ends the process with 0; without a window it exits with 2.
 */
#include "FirstPaintProbe.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

FirstPaintProbe::FirstPaintProbe()
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
}

void FirstPaintProbe::attachToFirstWindow()
{
    auto* window = juce::TopLevelWindow::getTopLevelWindow (0);

    if (window == nullptr)
    {
        std::fprintf (stderr, "no window to probe\n");
        std::_Exit (2);
    }

    // Owned by the window: the process ends inside the first paint, before any teardown.
    auto* probe = new FirstPaintProbe();
    window->addAndMakeVisible (probe);
    probe->setBounds (window->getLocalBounds());
    probe->setAlwaysOnTop (true);
}

void FirstPaintProbe::paint (juce::Graphics&)
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    std::printf ("%lld\n", (long long) t.tv_sec * 1000000000LL + t.tv_nsec);
    // _Exit does not flush stdio, so a figure still buffered for a pipe would be lost.
    std::fflush (stdout);
    std::_Exit (0);
}
