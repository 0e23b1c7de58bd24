#include "platform/RepaintFlush.h"

namespace
{
// JUCE's Windows window sends its pending repaints on the vertical blank that a
// thread of its own waits for on the window's display (IDXGIOutput::WaitForVBlank).
// Where that wait never succeeds (Wine has no such wait), nothing else sends them.
// So: listen for the first vertical blank after the window is shown; when none
// comes in time, send the pending repaints from a timer at the display's pace.
// On a working display the first blank ends the watch, and no timer runs after it.
class MissingVBlankFlush final : public RepaintFlush,
                                 private juce::Timer
{
public:
    explicit MissingVBlankFlush (juce::Component& windowToWatch)
        : window (windowToWatch),
          vBlank (&windowToWatch, [this]
                  { vBlankArrived(); })
    {
        startTimer (firstVBlankDeadlineMs);
    }

    ~MissingVBlankFlush() override { stopTimer(); }

private:
    enum class State
    {
        waiting,
        vBlankWorks,
        flushing
    };

    // Within a frame or two on a working display: JUCE's wait runs on a thread of
    // the highest priority. The deadline leaves room for a busy first paint.
    static constexpr int firstVBlankDeadlineMs = 500;
    static constexpr int flushesPerSecond = 60;

    void vBlankArrived()
    {
        if (state == State::waiting)
        {
            state = State::vBlankWorks;
            stopTimer();
        }
    }

    void timerCallback() override
    {
        if (state == State::waiting)
        {
            // Once started, the timer stays: a signal that came late could stop again.
            state = State::flushing;
            startTimerHz (flushesPerSecond);
        }

        if (auto* peer = window.getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    juce::Component& window;
    juce::VBlankAttachment vBlank;
    State state = State::waiting;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingVBlankFlush)
};
} // namespace

std::unique_ptr<RepaintFlush> watchPendingRepaints (juce::Component& window)
{
    return std::make_unique<MissingVBlankFlush> (window);
}
