// Timers and delayed messages on the virtual clock, and the real clock's
// hand-over to the Qt event loop.
#include <platform/DelayedMessage.h>
#include <platform/RealClock.h>
#include <platform/Timer.h>
#include <platform/VirtualClock.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Timer;
using platform::TimerRef;

namespace {

// Timers and delayed messages are scheduled without naming a clock; the ScopedClock in force
// decides which clock delivers them. The fixture puts a virtual clock in place that starts at
// 100.0, so nothing runs until a test calls advance or runPending, and due times can be worked out
// by hand. Handlers write into events or a counter, and the tests compare these with the expected
// firings. The RealClockTest cases at the end install a real clock instead and turn the Qt event
// loop until a condition holds.
class ClockTest : public ::testing::Test
{
protected:
    platform::VirtualClock clock{100.0};
    // Takes the clock by reference, so it must be declared after it; destruction runs in reverse
    // and ends the scope while the clock still exists.
    platform::ScopedClock scope{clock};
    std::vector<std::string> events;

    // A handler that notes "<name>@<time>".
    Timer::Handler note(const std::string &name)
    {
        // The name is captured by value because the handler runs long after the argument is gone.
        // The time is noted in whole tenths of a second: 100.5 becomes "1005".
        return [this, name](Timer *) {
            events.push_back(name + "@" + std::to_string(int(clock.now() * 10)));
        };
    }
};

TEST_F(ClockTest, FiresTimersAndMessagesInTimeOrder)
{
    Timer::scheduledTimer(2.0, note("two"));
    Timer::scheduledTimer(0.5, note("half"));
    platform::performAfterDelay(
        1.0, [this] { events.push_back("message@" + std::to_string(int(clock.now() * 10))); });
    Timer::scheduledTimer(1.0,
                          note("one")); // same time as the message: scheduled later, runs later

    // Stops at 101.9, before "two" is due at 102.0. Each handler sees its own due time as now, not
    // the end of the advance, so "half" notes 1005 and not 1019.
    clock.advance(1.9);
    EXPECT_EQ(events, (std::vector<std::string>{"half@1005", "message@1010", "one@1010"}));
    EXPECT_DOUBLE_EQ(clock.now(), 101.9);
    clock.advance(0.1);
    EXPECT_EQ(events.back(), "two@1020");
}

TEST_F(ClockTest, RepeatingTimerFiresEveryIntervalUntilInvalidated)
{
    int count = 0;
    TimerRef timer = Timer::scheduledTimer(
        0.25,
        [&](Timer *t) {
            // The handler runs once more for each interval until the sixth firing, which stops the
            // timer while its own code is still on the stack.
            if (++count == 6)
                t->invalidate(); // from inside its own handler
            EXPECT_TRUE(count == 6 || t->isValid());
        },
        7, true);
    EXPECT_EQ(timer->userInfo().toInt(), 7);
    clock.advance(1.0);
    // One second holds the firings at 100.25, 100.5, 100.75 and 101.0, which leaves 101.25 as the
    // next date.
    EXPECT_EQ(count, 4);
    EXPECT_DOUBLE_EQ(timer->fireDate(), 101.25);
    // Ten seconds have room for forty more firings; only those at 101.25 and 101.5 happen.
    clock.advance(10.0);
    EXPECT_EQ(count, 6);
    EXPECT_FALSE(timer);            // freed once its handler returned
    EXPECT_FALSE(timer->isValid()); // and the handle stays safe to ask
    EXPECT_FALSE(clock.hasPending());
}

TEST_F(ClockTest, OneShotTimerIsValidInItsHandlerAndFreedAfter)
{
    bool validInside = false;
    QVariant infoInside;
    TimerRef timer = Timer::scheduledTimer(
        2.0,
        [&](Timer *t) {
            validInside = t->isValid();
            infoInside = t->userInfo();
        },
        QStringLiteral("movie"));
    clock.advance(1.99);
    EXPECT_TRUE(timer && timer->isValid());
    clock.advance(0.01);
    EXPECT_TRUE(validInside);
    EXPECT_EQ(infoInside.toString(), QStringLiteral("movie"));
    EXPECT_TRUE(timer == nullptr);
    timer->invalidate(); // no-op on the stand-in
    timer->setFireDate(0.0);
}

TEST_F(ClockTest, InvalidateBeforeFiringCancels)
{
    int count = 0;
    TimerRef timer = Timer::scheduledTimer(
        1.0, [&](Timer *) { ++count; }, {}, true);
    // Ends at 102.5, after the firings at 101 and 102 and with the one at 103 still to come.
    clock.advance(2.5);
    timer->invalidate();
    // Invalidated from outside a handler, the timer is gone at once and the handle reads empty
    // without a further advance.
    EXPECT_FALSE(timer);
    clock.advance(5.0);
    EXPECT_EQ(count, 2);
}

TEST_F(ClockTest, SuspendAndResumeOneShotKeepsTheRemainder)
{
    TimerRef timer = Timer::scheduledTimer(2.0, note("delay"));
    clock.advance(0.5);
    // Must be read before the date is overwritten with the distant future: 102.0 - 100.5 leaves
    // 1.5.
    const double remaining = timer->fireDate() - clock.now();
    timer->setFireDate(Timer::distantFuture());
    clock.advance(3600.0); // an hour of pause
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(timer->isValid());

    // The clock now reads 3700.5, so the new date is 3702.0; 1.49 stops just short of it and the
    // last 0.01 reaches it.
    timer->setFireDate(clock.now() + remaining);
    clock.advance(1.49);
    EXPECT_TRUE(events.empty());
    clock.advance(0.01);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ClockTest, ResumedRepeatingTimerGoesOnAtItsOwnInterval)
{
    TimerRef timer = Timer::scheduledTimer(1.0, note("tick"), {}, true);
    clock.advance(2.3); // ticks at 101, 102; next due at 103
    const double remaining = timer->fireDate() - clock.now();
    // Compared with a tolerance because 102.3 has no exact binary form.
    EXPECT_NEAR(remaining, 0.7, 1e-9);
    timer->setFireDate(Timer::distantFuture());
    clock.advance(50.0);
    EXPECT_EQ(events.size(), 2u);

    timer->setFireDate(clock.now() + remaining); // now = 152.3: fires at 153, then 154, 155
    clock.advance(2.8);
    EXPECT_EQ(events, (std::vector<std::string>{"tick@1010", "tick@1020", "tick@1530", "tick@1540",
                                                "tick@1550"}));
}

TEST_F(ClockTest, HandlerSchedulesTheNextPhaseWithinTheSameAdvance)
{
    // As the question cycle does: each phase replaces the slot's timer.
    TimerRef slot;
    slot = Timer::scheduledTimer(2.0, [&](Timer *) {
        events.push_back("delay");
        slot = Timer::scheduledTimer(
            0.5,
            [&](Timer *t) {
                events.push_back("step");
                if (events.size() == 4) {
                    // Replacing the handle in slot does not stop a timer, since timers also fire
                    // when their handle is thrown away. The repeating one must be ended by hand,
                    // or it would go on stepping next to the new phase.
                    t->invalidate();
                    slot = Timer::scheduledTimer(1.0, note("next"));
                }
            },
            {}, true);
    });
    clock.advance(10.0);
    // The delay ends at 102.0, the steps come at 102.5, 103.0 and 103.5, and "next" follows one
    // second later at 104.5.
    EXPECT_EQ(events, (std::vector<std::string>{"delay", "step", "step", "step", "next@1045"}));
    EXPECT_FALSE(slot);
}

TEST_F(ClockTest, OneShotMovedInItsHandlerFiresAgain)
{
    int count = 0;
    Timer::scheduledTimer(1.0, [&](Timer *t) {
        // Only the first run, at 101.0, moves the date, to 104.0. The second leaves it alone, so
        // the timer ends there and nothing stays pending.
        if (++count == 1)
            t->setFireDate(clock.now() + 3.0);
    });
    clock.advance(10.0);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(clock.hasPending());
}

TEST_F(ClockTest, TimerOfDestroyedTargetStopsQuietly)
{
    struct Target : QObject
    {
        int count = 0;
        void tick(Timer *) { ++count; }
    };
    auto target = std::make_unique<Target>();
    Target *raw = target.get();
    TimerRef timer = Timer::scheduledTimer(1.0, raw, &Target::tick, {}, true);
    clock.advance(2.0);
    EXPECT_EQ(raw->count, 2);
    target.reset();
    // The firing due at 103 finds its target destroyed. The handle is looked at only after the
    // advance, so the test does not fix at which moment the timer goes.
    clock.advance(2.0);
    EXPECT_FALSE(timer);
    EXPECT_FALSE(clock.hasPending());
}

TEST_F(ClockTest, DelayZeroRunsAtTheNextPassNotBefore)
{
    platform::performAfterDelay(0.0, [this] {
        events.push_back("first");
        platform::performAfterDelay(0.0, [this] { events.push_back("second"); });
    });
    EXPECT_TRUE(events.empty()); // never from inside the call
    // A message added during a pass waits for the next one, so a zero delay that schedules itself
    // again cannot keep a single pass going forever.
    clock.runPending();
    EXPECT_EQ(events, std::vector<std::string>{"first"});
    clock.runPending();
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second"}));
    EXPECT_DOUBLE_EQ(clock.now(), 100.0);
}

TEST_F(ClockTest, DelayedMemberMessageIsDroppedWithItsTarget)
{
    struct Target : QObject
    {
        QString received;
        void setupQuiz(QObject *sender)
        {
            // "nil" tells a delivered null sender from a message that never arrived, which leaves
            // the string empty.
            received = sender ? sender->objectName() : QStringLiteral("nil");
        }
    };
    Target kept;
    auto dropped = std::make_unique<Target>();
    platform::performSelector(&kept, &Target::setupQuiz, static_cast<QObject *>(nullptr), 5.0);
    platform::performSelector(dropped.get(), &Target::setupQuiz, static_cast<QObject *>(nullptr),
                              5.0);
    // Destroyed before the message is due at 105.0; the step from 104.9 must then reach kept
    // alone.
    dropped.reset();
    clock.advance(4.9);
    EXPECT_TRUE(kept.received.isEmpty());
    clock.advance(0.1);
    EXPECT_EQ(kept.received, QStringLiteral("nil"));
}

TEST_F(ClockTest, CancelledMessageNeverRuns)
{
    const platform::CallbackId id =
        platform::performAfterDelay(1.0, [this] { events.push_back("x"); });
    clock.cancel(id);
    clock.cancel(id); // twice is harmless
    clock.advance(2.0);
    EXPECT_TRUE(events.empty());
}

// Runs the Qt event loop until `done` or a generous deadline; no fixed sleeps.
template <typename Done> bool spinUntil(Done done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // Asks the condition once more, so a result that arrived in the last pass counts even when the
    // deadline has run out.
    return done();
}

TEST(RealClockTest, DeliversThroughTheEventLoopInOrder)
{
    platform::RealClock clock;
    platform::ScopedClock scope(clock);
    std::vector<int> order;
    // Scheduled first but due last, so the order shows sorting by due time and not by the order of
    // the calls.
    Timer::scheduledTimer(0.02, [&](Timer *) { order.push_back(3); });
    platform::performAfterDelay(0.0, [&] { order.push_back(1); });
    platform::performAfterDelay(0.001, [&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_GE(clock.now(), 0.02);
}

TEST(RealClockTest, SuspendedTimerStaysQuietAndResumes)
{
    platform::RealClock clock;
    platform::ScopedClock scope(clock);
    int count = 0;
    TimerRef timer = Timer::scheduledTimer(
        0.001, [&](Timer *) { ++count; }, {}, true);
    // Suspended before the event loop has had a turn, so not even the first firing after 1 ms can
    // slip through.
    timer->setFireDate(Timer::distantFuture());
    bool marker = false;
    // Waits thirty times the timer's interval, so a suspended timer that still ran would show up
    // in count.
    platform::performAfterDelay(0.03, [&] { marker = true; });
    ASSERT_TRUE(spinUntil([&] { return marker; }));
    EXPECT_EQ(count, 0);
    timer->setFireDate(clock.now() + 0.001);
    // At least three, not exactly three, because several firings may pass between two looks at the
    // condition.
    ASSERT_TRUE(spinUntil([&] { return count >= 3; }));
    timer->invalidate();
}

} // namespace
