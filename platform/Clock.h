#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Identifies one scheduled callback of a Clock; 0 is never used.
using CallbackId = std::uint64_t;

// The one source of time for everything that waits: timers, delayed
// messages and "note the current time". The game runs on the RealClock;
// tests swap in a VirtualClock (ScopedClock) so that a minute of game time
// costs no real time.
//
// All of it runs on the main thread, one callback at a time.
class Clock
{
public:
    virtual ~Clock();

    // Seconds on a monotonic time line with an arbitrary origin.
    virtual double now() const = 0;

    // Calls `callback` once when the clock reaches `when`. A time at or
    // before now() means the next pass of the event loop (never from
    // inside this call). Callbacks run in the order of their times, and
    // callbacks due at the same time in the order they were scheduled.
    virtual CallbackId schedule(double when, std::function<void()> callback) = 0;

    // Drops a scheduled callback; unknown or already run ids are ignored.
    virtual void cancel(CallbackId id) = 0;
};

// The process-wide clock: the one a ScopedClock installed last, otherwise
// a RealClock made on first use.
Clock &clock();

// Installs a clock as the current one for its own lifetime (tests).
// Nested scopes restore the previous clock in reverse order.
class ScopedClock
{
public:
    explicit ScopedClock(Clock &clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    Clock *m_previous;
};

} // namespace platform
