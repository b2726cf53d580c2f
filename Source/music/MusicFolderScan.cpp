#include "Source/music/MusicFolderScan.h"

#include "platform/Application.h"

#include <QPointer>

#include <condition_variable>
#include <mutex>
#include <thread>

// What the object and its worker share. The worker holds it to its end,
// so it outlives an object that could not wait that long.
struct MusicFolderScan::Work
{
    library::ScanProgress progress;
    std::atomic<int> prepared{0};
    std::atomic<int> toPrepare{0};
    std::atomic<bool> preparing{false};
    library::ScanResult result; // the worker's until `ended`

    std::mutex lock;
    std::condition_variable endedChanged;
    bool ended = false;               // under `lock`
    MusicFolderScan *owner = nullptr; // under `lock`; null once the object let go

    // True when the worker ended within `wait`.
    bool waitForEnd(std::chrono::milliseconds wait)
    {
        std::unique_lock held(lock);
        return endedChanged.wait_for(held, wait, [this] { return ended; });
    }
    void waitForEnd()
    {
        std::unique_lock held(lock);
        endedChanged.wait(held, [this] { return ended; });
    }
};

MusicFolderScan::MusicFolderScan(QObject *parent) : QObject(parent)
{
    m_ticker.setInterval(100);
    connect(&m_ticker, &QTimer::timeout, this, &MusicFolderScan::progressed);
    // Ended by Quit or a signal while a scan runs: the scan stops before
    // the program's statics go, unless it cannot within the wait.
    platform::atTerminate([alive = QPointer<MusicFolderScan>(this)] {
        if (alive)
            alive->letGo();
    });
}

MusicFolderScan::~MusicFolderScan()
{
    letGo();
}

void MusicFolderScan::letGo()
{
    if (!m_work)
        return;
    m_work->progress.stop = true;
    m_work->waitForEnd(longestWaitAtQuit);
    // Whether it ended or not, it tells this object nothing more.
    const std::lock_guard held(m_work->lock);
    m_work->owner = nullptr;
}

void MusicFolderScan::start(const QString &folder, Preparation prepare)
{
    if (m_running)
        return;
    m_folder = folder;
    m_result = {};
    m_work = std::make_shared<Work>();
    m_work->preparing = bool(prepare);
    m_work->owner = this;
    m_running = true;
    m_ticker.start();
    // Detached: the worker owns what it touches (`work`), and tells the
    // object it ended only while the object is there to hear it.
    std::thread([work = m_work, folder, prepare = std::move(prepare)] {
        library::ScanResult result;
        QString error;
        if (prepare)
            error = prepare(work->prepared, work->toPrepare);
        work->preparing = false;
        if (error.isEmpty()) {
            result = library::scanMusicFolder(folder, library::libraryFileForFolder(folder),
                                              &work->progress);
        } else {
            result.error = error;
        }
        const std::lock_guard held(work->lock);
        work->result = std::move(result);
        work->ended = true;
        work->endedChanged.notify_all();
        if (work->owner)
            QMetaObject::invokeMethod(work->owner, &MusicFolderScan::workerDone,
                                      Qt::QueuedConnection);
    }).detach();
}

void MusicFolderScan::stop()
{
    if (m_work)
        m_work->progress.stop = true;
}

void MusicFolderScan::waitForFinished()
{
    if (!m_work)
        return;
    m_work->waitForEnd();
    const std::lock_guard held(m_work->lock);
    m_result = m_work->result;
}

bool MusicFolderScan::isPreparing() const
{
    return m_work && m_work->preparing.load();
}

int MusicFolderScan::done() const
{
    if (!m_work)
        return 0;
    return m_work->preparing ? m_work->prepared.load() : m_work->progress.songsRead.load();
}

int MusicFolderScan::found() const
{
    return m_work ? m_work->progress.songsFound.load() : 0;
}

int MusicFolderScan::total() const
{
    if (!m_work)
        return -1;
    return m_work->preparing ? m_work->toPrepare.load() : m_work->progress.songsToRead.load();
}

void MusicFolderScan::workerDone()
{
    {
        const std::lock_guard held(m_work->lock);
        m_result = m_work->result;
    }
    m_ticker.stop();
    m_running = false;
    emit finished();
}
