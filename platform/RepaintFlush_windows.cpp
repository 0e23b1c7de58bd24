#include "platform/RepaintFlush.h"

namespace
{
// JUCE's Windows window sends its pending repaints on the vertical blank that a
// thread of its own waits for on the window's display (IDXGIOutput::WaitForVBlank).
// Where that wait never succeeds (Wine has no such wait), nothing else sends them.
// So: listen for the first vertical blank after the window is shown; when none
// comes in time, send the pending repaints once after each repaint request.
// Nothing runs while nothing is pending: an idle window costs no work of ours.
class MissingVBlankFlush final : public RepaintFlush,
                                 private juce::Timer,
                                 private juce::AsyncUpdater
{
public:
    explicit MissingVBlankFlush (juce::Component& windowToWatch)
        : window (windowToWatch),
          vBlank (&windowToWatch, [this]
                  { vBlankArrived(); })
    {
        window.setCachedComponentImage (new RepaintRequests (*this));
        startTimer (firstVBlankDeadlineMs);
    }

    ~MissingVBlankFlush() override
    {
        stopTimer();
        cancelPendingUpdate();
        window.setCachedComponentImage (nullptr);
    }

private:
    enum class State
    {
        waiting,
        vBlankWorks,
        flushing
    };

    // Every repaint of the window or of anything in it passes through its
    // cached image before it reaches the peer. The window is a desktop
    // window: the peer paints it directly, never through this image, so the
    // image only listens.
    struct RepaintRequests final : public juce::CachedComponentImage
    {
        explicit RepaintRequests (MissingVBlankFlush& ownerToTell) : owner (ownerToTell) {}

        void paint (juce::Graphics& g) override { owner.window.paintEntireComponent (g, false); }

        bool invalidateAll() override
        {
            owner.repaintRequested();
            return true;
        }

        bool invalidate (const juce::Rectangle<int>&) override
        {
            owner.repaintRequested();
            return true;
        }

        void releaseResources() override {}

        MissingVBlankFlush& owner;
    };

    // Within a frame or two on a working display: JUCE's wait runs on a thread of
    // the highest priority. The deadline leaves room for a busy first paint.
    static constexpr int firstVBlankDeadlineMs = 500;

    void vBlankArrived()
    {
        if (state == State::waiting)
        {
            state = State::vBlankWorks;
            stopTimer();
        }
    }

    // A signal that comes late once could stop again, so once flushing, it stays so.
    void timerCallback() override
    {
        stopTimer();

        if (state == State::waiting)
        {
            state = State::flushing;
            flush();
        }
    }

    // Called before the peer has taken the area, so the flush waits for the
    // message loop; a burst of requests coalesces into one flush.
    void repaintRequested()
    {
        if (state == State::flushing)
            triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override { flush(); }

    void flush()
    {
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
