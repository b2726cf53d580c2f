#pragma once

#include "Source/statistics/QuizRecord.h"
#include "Source/statistics/StatisticsStore.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// Writes every finished quiz to the statistics store on a thread of its
// own, so the game never waits for the disk or for another program's lock:
// record() copies the quiz and returns at once. A quiz that cannot be
// written stays queued (up to kMaxPending) and is tried again with the next
// one; each failure is signalled, and a damaged file is set aside for a new
// one.
//
// The store lives on the worker and is made, used and dropped there only
// (its SQLite connection belongs to the thread that made it).
class StatisticsRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t kMaxPending = 100;

    // Waits up to `busyTimeoutMs` for another program's lock on each try.
    explicit StatisticsRecorder(QString databasePath, QObject *parent = nullptr,
                                int busyTimeoutMs = 500);
    // Finishes the queued work first: a locked database holds it up for the
    // store's busy timeout at most.
    ~StatisticsRecorder() override;

    QString databasePath() const { return m_path; }

    void record(QuizRecord record);
    // Runs `task` on the worker after everything queued before it, with the
    // store opened (null when it cannot be opened, with the reason). A task
    // hands its results back through a queued call of its own.
    using StoreTask = std::function<void(StatisticsStore *store, const StoreResult &opened)>;
    void runWithStore(StoreTask task);
    // Runs `work` (store, opened) -> Result on the worker, then `done(result)`
    // on this object's thread, unless `receiver` is gone by then.
    template <typename Result, typename Work, typename Done>
    void ask(Work work, QObject *receiver, Done done)
    {
        runWithStore([this, work = std::move(work), receiver = QPointer<QObject>(receiver),
                      done = std::move(done)](StatisticsStore *store, const StoreResult &opened) {
            auto result = std::make_shared<Result>(work(store, opened));
            // `this` outlives every task: its destructor waits for them.
            QMetaObject::invokeMethod(
                this,
                [receiver, done, result] {
                    if (receiver)
                        done(std::move(*result));
                },
                Qt::QueuedConnection);
        });
    }
    // Blocks until everything queued so far has run (tests and benchmarks).
    void waitForWrites();

signals:
    // A quiz could not be written (it is kept for the next try).
    void writeFailed(const QString &path, const QString &reason);
    // A damaged file was moved to `setAsidePath` and a new one begun.
    void damagedFileSetAside(const QString &setAsidePath);
    // Quizzes were written; `id` is the last one's.
    void written(qint64 id);

private:
    struct Worker;
    void post(std::function<void(Worker &)> task);
    // For a task: queues a call on the recorder to its own thread.
    std::function<void(std::function<void(StatisticsRecorder &)>)> toMain();

    QString m_path;
    int m_busyTimeoutMs;
    std::unique_ptr<Worker> m_worker;
};
