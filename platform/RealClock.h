#pragma once

#include "platform/Clock.h"
#include "platform/ScheduleQueue.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace platform {

// The clock of the running game: monotonic time from QElapsedTimer and one
// precise single-shot QTimer armed for the earliest callback, so callbacks
// arrive from the Qt event loop (also inside nested modal loops). Callbacks
// are delivered once a QCoreApplication exists; what is scheduled before
// is armed with the first schedule() or cancel() after it.
class RealClock final : public QObject, public Clock
{
    Q_OBJECT

public:
    explicit RealClock(QObject *parent = nullptr);
    ~RealClock() override;

    double now() const override;
    CallbackId schedule(double when, std::function<void()> callback) override;
    void cancel(CallbackId id) override;

private:
    void arm();
    void fireDue();

    QElapsedTimer m_elapsed;
    QTimer m_timer;
    ScheduleQueue m_queue;
};

} // namespace platform
