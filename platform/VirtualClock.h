#pragma once

#include "platform/Clock.h"
#include "platform/ScheduleQueue.h"

namespace platform {

// A clock that moves only when test code moves it. advance() runs every
// callback that falls due on the way, in time order, with now() set to
// each callback's own due time while it runs; callbacks scheduled by those
// handlers run within the same advance when they fall due before its end.
class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(double start = 0.0);
    ~VirtualClock() override;

    double now() const override { return m_now; }
    CallbackId schedule(double when, std::function<void()> callback) override;
    void cancel(CallbackId id) override;

    // Moves time forward by `seconds` (negative counts as 0), firing what
    // falls due; now() is start + seconds afterwards.
    void advance(double seconds);
    // One pass of the event loop: runs the callbacks already due (delay 0
    // and overdue ones) that were scheduled before this call. Those they
    // schedule for "now" wait for the next pass.
    void runPending();
    // Whether callbacks are waiting (suspended timers included).
    bool hasPending() const { return !m_queue.empty(); }
    // Due time of the earliest waiting callback, or a negative value.
    double nextDueTime() const;

private:
    double m_now;
    ScheduleQueue m_queue;
};

} // namespace platform
