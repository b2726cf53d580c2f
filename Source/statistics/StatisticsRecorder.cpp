#include "Source/statistics/StatisticsRecorder.h"

#include <QMetaObject>
#include <QThread>

struct StatisticsRecorder::Worker
{
    QThread thread;
    // Lives on `thread`: the target of every task posted.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    // Worker-side state, touched by tasks alone.
    std::unique_ptr<StatisticsStore> store;
    std::vector<QuizRecord> pending;
};

StatisticsRecorder::StatisticsRecorder(QString databasePath, QObject *parent, int busyTimeoutMs)
    : QObject(parent), m_path(std::move(databasePath)), m_busyTimeoutMs(busyTimeoutMs),
      m_worker(std::make_unique<Worker>())
{
    m_worker->thread.setObjectName(QStringLiteral("statistics"));
    m_worker->context->moveToThread(&m_worker->thread);
    m_worker->thread.start(QThread::LowPriority);
}

StatisticsRecorder::~StatisticsRecorder()
{
    // The last task drops the store on its own thread and ends the loop;
    // everything posted before it runs first. Only then is the context,
    // idle by now, deleted here.
    post([](Worker &worker) {
        worker.store.reset();
        QThread::currentThread()->quit();
    });
    m_worker->thread.wait();
}

void StatisticsRecorder::post(std::function<void(Worker &)> task)
{
    Worker *worker = m_worker.get();
    QMetaObject::invokeMethod(
        worker->context.get(), [worker, task = std::move(task)] { task(*worker); },
        Qt::QueuedConnection);
}

namespace {

// Opens the worker's store when it is not open; tells of a file set aside.
StoreResult ensureOpen(std::unique_ptr<StatisticsStore> &store, const QString &path,
                       int busyTimeoutMs, const std::function<void(const QString &)> &setAside)
{
    if (store && store->isOpen())
        return {};
    store =
        std::make_unique<StatisticsStore>(path, StatisticsStore::Access::ReadWrite, busyTimeoutMs);
    const StoreResult opened = store->open();
    if (!store->setAsidePath().isEmpty())
        setAside(store->setAsidePath());
    if (!opened)
        store.reset(); // tried again with the next task
    return opened;
}

} // namespace

std::function<void(std::function<void(StatisticsRecorder &)>)> StatisticsRecorder::toMain()
{
    // The recorder outlives every task (its destructor waits for them), and
    // a call queued to it is dropped should it go before the call runs.
    return [self = this](std::function<void(StatisticsRecorder &)> call) {
        QMetaObject::invokeMethod(
            self, [self, call = std::move(call)] { call(*self); }, Qt::QueuedConnection);
    };
}

void StatisticsRecorder::record(QuizRecord record)
{
    post([path = m_path, busy = m_busyTimeoutMs, record = std::move(record),
          toMain = toMain()](Worker &worker) mutable {
        if (worker.pending.size() >= kMaxPending)
            worker.pending.erase(worker.pending.begin()); // the oldest goes first
        worker.pending.push_back(std::move(record));
        const auto setAside = [&toMain](const QString &aside) {
            toMain([aside](StatisticsRecorder &r) { emit r.damagedFileSetAside(aside); });
        };
        StoreResult result = ensureOpen(worker.store, path, busy, setAside);
        // One transaction per quiz, the oldest first; what fails stays.
        qint64 lastWritten = 0;
        while (result && !worker.pending.empty()) {
            std::vector<QuizRecord> one(1, worker.pending.front());
            result = worker.store->write(one);
            if (result.status == StoreStatus::Damaged) {
                result = worker.store->beginAnew();
                if (!worker.store->setAsidePath().isEmpty())
                    setAside(worker.store->setAsidePath());
                if (!result) {
                    worker.store.reset();
                    break;
                }
                result = worker.store->write(one);
            }
            if (result) {
                lastWritten = one.front().id;
                worker.pending.erase(worker.pending.begin());
            }
        }
        if (result) {
            toMain([lastWritten](StatisticsRecorder &r) { emit r.written(lastWritten); });
        } else {
            // Opened afresh for the next try: a connection that fell back to
            // reading (a folder that was read-only) would stay so.
            if (result.status != StoreStatus::Locked)
                worker.store.reset();
            toMain([path, reason = result.reason](StatisticsRecorder &r) {
                emit r.writeFailed(path, reason);
            });
        }
    });
}

void StatisticsRecorder::runWithStore(StoreTask task)
{
    post([path = m_path, busy = m_busyTimeoutMs, task = std::move(task),
          toMain = toMain()](Worker &worker) {
        const StoreResult opened =
            ensureOpen(worker.store, path, busy, [&toMain](const QString &aside) {
                toMain([aside](StatisticsRecorder &r) { emit r.damagedFileSetAside(aside); });
            });
        task(worker.store.get(), opened);
    });
}

void StatisticsRecorder::waitForWrites()
{
    QMetaObject::invokeMethod(
        m_worker->context.get(), [] {}, Qt::BlockingQueuedConnection);
}
