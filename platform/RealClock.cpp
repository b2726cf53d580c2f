#include "platform/RealClock.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// QTimer takes an int of milliseconds; far callbacks (a suspended timer's
// distant future) are re-examined once a day instead.
constexpr double longestWait = 86400.0;

} // namespace

RealClock::RealClock(QObject *parent) : QObject(parent)
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RealClock::fireDue);
}

RealClock::~RealClock() = default;

double RealClock::now() const
{
    return static_cast<double>(m_elapsed.nsecsElapsed()) / 1e9;
}

CallbackId RealClock::schedule(double when, std::function<void()> callback)
{
    const CallbackId id = m_queue.add(when, std::move(callback));
    arm();
    return id;
}

void RealClock::cancel(CallbackId id)
{
    m_queue.remove(id);
    arm();
}

void RealClock::arm()
{
    if (!QCoreApplication::instance())
        return; // no event loop to deliver from yet
    if (m_queue.empty()) {
        m_timer.stop();
        return;
    }
    const double wait = std::clamp(m_queue.earliest() - now(), 0.0, longestWait);
    m_timer.start(static_cast<int>(std::ceil(wait * 1000.0)));
}

void RealClock::fireDue()
{
    // Only what was scheduled before this pass runs in it; callbacks that
    // it schedules for "now" wait for the next pass of the event loop.
    const CallbackId before = m_queue.nextId();
    const double limit = now();
    double when = 0.0;
    std::function<void()> callback;
    while (m_queue.takeDue(limit, before, when, callback)) {
        std::function<void()> running = std::move(callback);
        // Armed for what is left before the callback runs: a callback that
        // opens a modal run would otherwise hold every later timer back
        // until that run ends. takeDue has taken its entry out, so a pass
        // started inside the modal run does not run it again.
        arm();
        running();
    }
    arm();
}

} // namespace platform
