/*
 * Holds the one pending timer together with its phase, and suspends it without destroying it.
 * pause() and resume() keep the time left in the slot itself, while setAside() moves timer, phase
 * and time left into a Held, freeing the slot for another phase until takeBack() or discard().
 */
#include "Source/quiz/SampleTimerSlot.h"

#include "media/Movie.h"

#include <QVariantMap>

#include <algorithm>

namespace {

// The one pending movie of a delay timer, under "Movie" in its user info,
// and its sample's start under "Start".
const QString kMovieKey = QStringLiteral("Movie");
const QString kStartKey = QStringLiteral("Start");

} // namespace

QVariant SampleTimerSlot::carrying(std::shared_ptr<media::Movie> movie, std::int32_t start)
{
    return QVariantMap{{kMovieKey, QVariant::fromValue(std::move(movie))}, {kStartKey, start}};
}

std::int32_t SampleTimerSlot::sampleStartOf(const platform::Timer &timer)
{
    // A timer that carries no start gives 0.
    return timer.userInfo().toMap().value(kStartKey).toInt();
}

std::shared_ptr<media::Movie> SampleTimerSlot::movieOf(const platform::Timer &timer)
{
    return timer.userInfo().toMap().value(kMovieKey).value<std::shared_ptr<media::Movie>>();
}

void SampleTimerSlot::drop()
{
    m_timer->invalidate();
    m_timer = nullptr;
}

bool SampleTimerSlot::isRunning() const
{
    // A paused timer is still valid, so only its fire date tells it from a running one.
    return m_timer && m_timer->isValid() && m_timer->fireDate() != platform::Timer::distantFuture();
}

PendingSampleTimer SampleTimerSlot::pending() const
{
    if (!m_timer || !m_timer->isValid())
        return {};
    return {m_kind, m_timer->fireDate(), m_timer->timeInterval(), m_timer->repeats(),
            movieOf(*m_timer.get())};
}

void SampleTimerSlot::pause(double now)
{
    if (m_timer && m_timer->isValid()) {
        // Due at 30 and paused at 22 leaves 8; resumed at 50, it fires at 58.
        m_remaining = m_timer->fireDate() - now;
        m_timer->setFireDate(platform::Timer::distantFuture());
    }
}

void SampleTimerSlot::resume(double now)
{
    if (m_timer && m_timer->isValid())
        m_timer->setFireDate(now + m_remaining);
}

SampleTimerSlot::Held SampleTimerSlot::setAside(double now)
{
    Held held{m_timer, m_kind, 0.0};
    if (m_timer && m_timer->isValid()) {
        // An overdue timer keeps 0 rather than a negative time, so takeBack() makes it due at
        // once.
        held.remaining = std::max(0.0, m_timer->fireDate() - now);
        m_timer->setFireDate(platform::Timer::distantFuture());
    }
    // Cleared without invalidating, since the timer lives on in `held`.
    m_timer = nullptr;
    m_kind = SampleTimerKind::None;
    return held;
}

void SampleTimerSlot::takeBack(Held held, double now)
{
    if (m_timer)
        m_timer->invalidate();
    m_timer = held.timer;
    m_kind = held.kind;
    if (m_timer && m_timer->isValid())
        m_timer->setFireDate(now + held.remaining);
}

void SampleTimerSlot::discard(Held &held)
{
    if (held.timer)
        held.timer->invalidate();
    // Emptied so that discarding it again does nothing.
    held = {};
}
