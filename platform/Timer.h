#pragma once

#include "platform/Clock.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <type_traits>

namespace platform {

class Timer;

// A weak handle on a Timer, the type in which callers keep a timer
// (`sampleTimer`). The clock owns every scheduled timer: it keeps the timer
// alive until the timer is invalidated or has fired for the last time, and
// frees it then. A handle never dangles: once its timer is gone, get()
// answers null, the handle converts to false, and operator-> reaches a
// stand-in that behaves as an invalidated timer (isValid() false,
// invalidate() and setFireDate() do nothing, userInfo() empty), as a
// message to nothing answers nothing.
class TimerRef
{
public:
    TimerRef() = default;
    TimerRef(std::nullptr_t) {}
    // A handle on a live timer, such as the one a handler is given.
    TimerRef(Timer *timer);

    Timer *get() const;
    Timer *operator->() const; // never null, see above
    explicit operator bool() const { return get() != nullptr; }
    void reset() { m_timer.reset(); }

    friend bool operator==(const TimerRef &a, const TimerRef &b) { return a.get() == b.get(); }
    friend bool operator==(const TimerRef &a, const Timer *b) { return a.get() == b; }
    friend bool operator==(const TimerRef &a, std::nullptr_t) { return a.get() == nullptr; }

private:
    std::weak_ptr<Timer> m_timer;
};

// A timer on the current clock, scheduled at creation: after `interval`
// seconds it calls its handler with itself as argument, and again every
// interval while it repeats, until invalidated.
//
// - A repeating timer's next firing is counted from its fire date, not from
//   when the handler ran; firings missed while the loop was busy are
//   skipped, not caught up.
// - A one-shot timer stays valid while its handler runs and is invalidated
//   (and freed) when the handler returns, unless the handler moved its fire
//   date, which schedules it again.
// - invalidate() may be called at any time, also from the timer's own
//   handler; the timer is freed once no handler of it is running.
// - setFireDate(distantFuture()) suspends a timer (it stays scheduled);
//   setFireDate(now + remainder) resumes it: it fires there, and a
//   repeating timer then goes on at its own interval.
// - A handler bound to a QObject is not called once that object is gone;
//   the timer invalidates itself instead.
class Timer : public std::enable_shared_from_this<Timer>
{
public:
    using Handler = std::function<void(Timer *timer)>;

    // Intervals of 0 or less count as 0.1 ms, so a repeating timer cannot
    // starve the event loop.
    static TimerRef scheduledTimer(double interval, Handler handler, QVariant userInfo = {},
                                   bool repeats = false);

    // The same with a member function of `target` as handler, e.g.
    //   Timer::scheduledTimer(2.0, this, &AppController::questionDelayTimer, info, false)
    // A QObject target is watched: the timer invalidates itself when the
    // target is destroyed. Other targets must outlive the timer.
    template <typename Target, typename Method>
    static TimerRef scheduledTimer(double interval, Target *target, Method method,
                                   QVariant userInfo = {}, bool repeats = false)
    {
        if constexpr (std::is_base_of_v<QObject, Target>) {
            QPointer<Target> guard(target);
            return scheduledTimer(
                interval,
                [guard, method](Timer *timer) {
                    if (guard)
                        (guard.data()->*method)(timer);
                    else
                        timer->invalidate();
                },
                std::move(userInfo), repeats);
        } else {
            return scheduledTimer(
                interval, [target, method](Timer *timer) { (target->*method)(timer); },
                std::move(userInfo), repeats);
        }
    }

    // A fire date that is never reached: about 2000 years ahead.
    static constexpr double distantFuture() { return 63113904000.0; }

    ~Timer();
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    void invalidate();
    bool isValid() const { return m_valid; }
    // On the clock's time line (Clock::now()); distantFuture() while
    // suspended. Invalid timers keep their last fire date.
    double fireDate() const { return m_fireDate; }
    void setFireDate(double date);
    double timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    const QVariant &userInfo() const { return m_userInfo; }

private:
    friend class TimerRef;
    Timer(Clock &clock, double interval, Handler handler, QVariant userInfo, bool repeats);
    Timer() = default; // the invalid stand-in
    static Timer &invalidStandIn();
    void arm();
    void fire();

    Clock *m_clock = nullptr;
    double m_interval = 0.0;
    Handler m_handler;
    QVariant m_userInfo;
    bool m_repeats = false;
    bool m_valid = false;
    bool m_firing = false;
    bool m_fireDateMovedWhileFiring = false;
    double m_fireDate = 0.0;
    // The clock's callback for the next firing; it holds the owning
    // reference, so cancelling it frees the timer.
    CallbackId m_scheduled = 0;
};

} // namespace platform
