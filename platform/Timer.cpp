#include "platform/Timer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double shortestInterval = 0.0001;

} // namespace

TimerRef::TimerRef(Timer *timer)
{
    if (timer)
        m_timer = timer->weak_from_this();
}

Timer *TimerRef::get() const
{
    // Single-threaded: a timer that is alive now stays alive until control
    // returns to the clock, so a plain pointer is safe for the caller's
    // expression.
    return m_timer.lock().get();
}

Timer *TimerRef::operator->() const
{
    Timer *timer = get();
    return timer ? timer : &Timer::invalidStandIn();
}

TimerRef Timer::scheduledTimer(double interval, Handler handler, QVariant userInfo, bool repeats)
{
    // The clock's callback holds the only owning reference (see arm()).
    std::shared_ptr<Timer> timer(
        new Timer(clock(), interval, std::move(handler), std::move(userInfo), repeats));
    timer->m_fireDate = timer->m_clock->now() + timer->m_interval;
    timer->arm();
    return TimerRef(timer.get());
}

Timer::Timer(Clock &clock, double interval, Handler handler, QVariant userInfo, bool repeats)
    : m_clock(&clock), m_interval(std::max(interval, shortestInterval)),
      m_handler(std::move(handler)), m_userInfo(std::move(userInfo)), m_repeats(repeats),
      m_valid(true)
{
}

Timer::~Timer() = default;

Timer &Timer::invalidStandIn()
{
    static Timer standIn;
    return standIn;
}

void Timer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    // Cancelling drops the clock's reference; keep this object alive to the
    // end of the call, and through the handler when it is running.
    const std::shared_ptr<Timer> keep = shared_from_this();
    if (m_scheduled) {
        const CallbackId scheduled = m_scheduled;
        m_scheduled = 0;
        m_clock->cancel(scheduled);
    }
}

void Timer::setFireDate(double date)
{
    if (!m_valid)
        return;
    const std::shared_ptr<Timer> keep = shared_from_this();
    m_fireDate = date;
    if (m_firing)
        m_fireDateMovedWhileFiring = true;
    if (m_scheduled) {
        const CallbackId scheduled = m_scheduled;
        m_scheduled = 0;
        m_clock->cancel(scheduled);
    }
    arm();
}

void Timer::arm()
{
    m_scheduled = m_clock->schedule(m_fireDate, [self = shared_from_this()] { self->fire(); });
}

void Timer::fire()
{
    m_scheduled = 0;
    if (!m_valid)
        return;
    if (m_repeats) {
        // The next firing is counted from this one's date; firings missed
        // while the loop was busy are skipped.
        const double now = m_clock->now();
        double next = m_fireDate + m_interval;
        if (next <= now)
            next += std::floor((now - next) / m_interval + 1.0) * m_interval;
        m_fireDate = next;
        arm();
    }
    m_firing = true;
    m_fireDateMovedWhileFiring = false;
    m_handler(this);
    m_firing = false;
    if (!m_repeats && m_valid && !m_fireDateMovedWhileFiring)
        m_valid = false; // the caller's reference is the last: freed on return
}

} // namespace platform
