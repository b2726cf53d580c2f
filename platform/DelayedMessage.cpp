/*
 * Turns a relative delay into an absolute time on the current clock, counting negatives as zero.
 */
#include "platform/DelayedMessage.h"

#include <algorithm>

namespace platform {

CallbackId performAfterDelay(double delay, std::function<void()> message)
{
    Clock &current = clock();
    return current.schedule(current.now() + std::max(delay, 0.0), std::move(message));
}

} // namespace platform
