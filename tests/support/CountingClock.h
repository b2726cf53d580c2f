#pragma once
// The virtual clock of the controller's tests, counting the callbacks that
// wait on it: each live timer has exactly one (a suspended timer's waits in
// the distant future).

#include "platform/Clock.h"
#include "platform/VirtualClock.h"

#include <functional>
#include <memory>
#include <set>

class CountingClock final : public platform::Clock
{
public:
    double now() const override { return m_inner.now(); }
    platform::CallbackId schedule(double when, std::function<void()> callback) override
    {
        auto id = std::make_shared<platform::CallbackId>(0);
        *id = m_inner.schedule(when, [this, id, callback = std::move(callback)] {
            m_live.erase(*id);
            callback();
        });
        m_live.insert(*id);
        return *id;
    }
    void cancel(platform::CallbackId id) override
    {
        m_live.erase(id);
        m_inner.cancel(id);
    }

    std::size_t live() const { return m_live.size(); }
    void advance(double seconds) { m_inner.advance(seconds); }
    // Moves to the next waiting callback and runs it (and whatever falls due
    // at that same moment).
    void step() { m_inner.advance(m_inner.nextDueTime() - m_inner.now()); }
    double nextDueTime() const { return m_inner.nextDueTime(); }
    // One pass of the event loop.
    void runPending() { m_inner.runPending(); }

private:
    platform::VirtualClock m_inner{1000.0};
    std::set<platform::CallbackId> m_live;
};
