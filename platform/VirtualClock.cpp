/*
 * Keeps a time that moves only by hand and fires queued callbacks against it: scheduling and
 * cancelling go straight to the queue, while advance() and runPending() take due callbacks out one
 * at a time and run them.
 */
#include "platform/VirtualClock.h"

#include <algorithm>
#include <limits>

namespace platform {

VirtualClock::VirtualClock(double start) : m_now(start) {}

VirtualClock::~VirtualClock() = default;

CallbackId VirtualClock::schedule(double when, std::function<void()> callback)
{
    return m_queue.add(when, std::move(callback));
}

void VirtualClock::cancel(CallbackId id)
{
    m_queue.remove(id);
}

void VirtualClock::advance(double seconds)
{
    const double end = m_now + std::max(seconds, 0.0);
    double when = 0.0;
    std::function<void()> callback;
    // No "scheduled before" limit: handlers' new callbacks due by `end` run too.
    while (m_queue.takeDue(end, std::numeric_limits<CallbackId>::max(), when, callback)) {
        // An overdue callback must not turn time back: with now at 5 and a due time of 3, now
        // stays 5.
        m_now = std::max(m_now, when);
        std::function<void()> running = std::move(callback);
        running();
    }
    m_now = end;
}

void VirtualClock::runPending()
{
    // Read once before the loop, so that ids handed out by running callbacks fall outside this
    // pass.
    const CallbackId before = m_queue.nextId();
    double when = 0.0;
    std::function<void()> callback;
    while (m_queue.takeDue(m_now, before, when, callback)) {
        std::function<void()> running = std::move(callback);
        running();
    }
}

double VirtualClock::nextDueTime() const
{
    return m_queue.empty() ? -1.0 : m_queue.earliest();
}

} // namespace platform
