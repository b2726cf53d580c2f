#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

// `performSelector:withObject:afterDelay:`: runs `message` once, from the
// event loop, after `delay` seconds on the current clock. A delay of 0 (or
// less) means the next pass of the event loop, never from inside this
// call. The returned id cancels it through clock().cancel(id).
CallbackId performAfterDelay(double delay, std::function<void()> message);

// The same for a member function taking one argument, e.g.
//   performSelector(this, &AppController::setupQuiz, nullptr, 5.0 - elapsed)
// A QObject target is watched: the message is dropped if the target is
// destroyed before it is due.
template <typename Target, typename Method, typename Argument>
CallbackId performSelector(Target *target, Method method, Argument argument, double delay)
{
    if constexpr (std::is_base_of_v<QObject, Target>) {
        QPointer<Target> guard(target);
        return performAfterDelay(delay, [guard, method, argument = std::move(argument)]() {
            if (guard)
                (guard.data()->*method)(argument);
        });
    } else {
        return performAfterDelay(delay, [target, method, argument = std::move(argument)]() {
            (target->*method)(argument);
        });
    }
}

} // namespace platform
