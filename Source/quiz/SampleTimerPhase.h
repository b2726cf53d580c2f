#pragma once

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
