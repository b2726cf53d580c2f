#include "platform/ScheduleQueue.h"

namespace platform {

CallbackId ScheduleQueue::add(double when, std::function<void()> callback)
{
    const CallbackId id = m_nextId++;
    m_entries.emplace(Key{when, id}, std::move(callback));
    m_dueTimes.emplace(id, when);
    return id;
}

void ScheduleQueue::remove(CallbackId id)
{
    const auto due = m_dueTimes.find(id);
    if (due == m_dueTimes.end())
        return;
    // Moved out before erasing: destroying the callback may release a timer
    // whose destructor cancels again, which must find the tables consistent.
    auto entry = m_entries.find(Key{due->second, id});
    std::function<void()> dropped = std::move(entry->second);
    m_entries.erase(entry);
    m_dueTimes.erase(due);
}

double ScheduleQueue::earliest() const
{
    return m_entries.begin()->first.first;
}

bool ScheduleQueue::takeDue(double limit, CallbackId beforeId, double &when,
                            std::function<void()> &callback)
{
    // Entries are ordered by time first, so an entry scheduled after
    // `beforeId` may hide an older one due later but still by `limit`.
    for (auto it = m_entries.begin(); it != m_entries.end() && it->first.first <= limit; ++it) {
        if (it->first.second >= beforeId)
            continue;
        when = it->first.first;
        callback = std::move(it->second);
        m_dueTimes.erase(it->first.second);
        m_entries.erase(it);
        return true;
    }
    return false;
}

} // namespace platform
