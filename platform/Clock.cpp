#include "platform/Clock.h"

#include "platform/RealClock.h"

namespace platform {

namespace {

Clock *installedClock = nullptr;

} // namespace

Clock::~Clock() = default;

Clock &clock()
{
    if (installedClock)
        return *installedClock;
    // Made on first use and never destroyed: timers may still be scheduled
    // on it while the application shuts down.
    static RealClock *realClock = new RealClock;
    return *realClock;
}

ScopedClock::ScopedClock(Clock &clock) : m_previous(installedClock)
{
    installedClock = &clock;
}

ScopedClock::~ScopedClock()
{
    installedClock = m_previous;
}

} // namespace platform
