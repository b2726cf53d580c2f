#pragma once

#include "platform/Timer.h"

#include <QVariant>

#include <memory>

namespace media {
class Movie;
} // namespace media

// The phase of the question cycle whose timer is pending: the cycle keeps
// one timer at a time, and each phase ends by storing the next.
enum class SampleTimerKind
{
    None,
    QuestionDelay, // from set-up to the sample's start
    FadeIn,
    Countdown,
    FadeOut,
    NextQuestion, // the pause before the next question or the hall of fame
    FileCheck,    // the set-up looks again once the track files' check has come further
    AnswerTime    // a party player who buzzed chooses; the sample and its countdown wait
};

// The pending timer of the question cycle, as a read-only copy.
struct PendingSampleTimer
{
    SampleTimerKind kind = SampleTimerKind::None;
    // On the clock's time line; Timer::distantFuture() while paused.
    double fireDate = 0.0;
    double interval = 0.0;
    bool repeats = false;
    // QuestionDelay: the movie the timer will start, opened already.
    std::shared_ptr<media::Movie> movie;
};

// The question cycle's one timer slot: what is pending, of which phase, and
// how a pause holds it. A pause moves the timer's fire date to the distant
// future and keeps the time it had left; a resume gives that time back.
class SampleTimerSlot
{
public:
    // Makes the handler's timer the pending one; the one before is left as
    // it is (the cycle drops it first, or it ended by itself).
    template <typename Target, typename Method>
    void schedule(SampleTimerKind kind, double interval, Target *target, Method method,
                  QVariant userInfo, bool repeats)
    {
        m_timer =
            platform::Timer::scheduledTimer(interval, target, method, std::move(userInfo), repeats);
        m_kind = kind;
    }
    // A delay timer that carries the movie it will start and the second
    // its sample starts from.
    static QVariant carrying(std::shared_ptr<media::Movie> movie, std::int32_t start = 0);
    static std::shared_ptr<media::Movie> movieOf(const platform::Timer &timer);
    static std::int32_t sampleStartOf(const platform::Timer &timer);

    // Stops the pending phase, whatever it is, and forgets its timer.
    void drop();
    // The timer fired and is done with: nothing is pending.
    void forget() { m_timer = nullptr; }

    SampleTimerKind kind() const { return m_kind; }
    // A timer is pending and not held by a pause.
    bool isRunning() const;
    PendingSampleTimer pending() const;

    void pause(double now);
    void resume(double now);

    // A pending phase set aside while another runs in the slot (a party
    // player choosing), suspended with the time it had left.
    struct Held
    {
        platform::TimerRef timer;
        SampleTimerKind kind = SampleTimerKind::None;
        double remaining = 0.0;
    };
    // Suspends the pending phase and hands it over; the slot is empty.
    Held setAside(double now);
    // Drops what is pending and gives `held` back its time from `now`.
    void takeBack(Held held, double now);
    // A held phase that will not come back.
    static void discard(Held &held);
    // A new game keeps nothing of an earlier pause.
    void clearPause() { m_remaining = 0.0; }

private:
    platform::TimerRef m_timer; // the clock owns the timer
    SampleTimerKind m_kind = SampleTimerKind::None;
    double m_remaining = 0.0;
};
