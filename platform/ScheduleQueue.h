#pragma once

#include "platform/Clock.h"

#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

namespace platform {

// The callbacks of a clock, ordered by due time and then by the order in
// which they were scheduled. Shared by the real and the virtual clock so
// both fire in exactly the same order.
class ScheduleQueue
{
public:
    CallbackId add(double when, std::function<void()> callback);
    void remove(CallbackId id);

    bool empty() const { return m_entries.empty(); }
    // Due time of the earliest callback; only meaningful when !empty().
    double earliest() const;
    // The sequence number the next add() will get, so a caller can tell
    // callbacks scheduled before a point from those scheduled after it.
    CallbackId nextId() const { return m_nextId; }

    // Takes out the earliest callback if it is due at or before `limit`
    // and was scheduled before `beforeId`; its due time goes to `when`.
    bool takeDue(double limit, CallbackId beforeId, double &when, std::function<void()> &callback);

private:
    using Key = std::pair<double, CallbackId>;
    std::map<Key, std::function<void()>> m_entries;
    std::unordered_map<CallbackId, double> m_dueTimes;
    CallbackId m_nextId = 1;
};

} // namespace platform
