#include "Source/music/MusicFolderScan.h"

MusicFolderScan::MusicFolderScan(QObject *parent) : QObject(parent)
{
    m_ticker.setInterval(100);
    connect(&m_ticker, &QTimer::timeout, this, &MusicFolderScan::progressed);
}

MusicFolderScan::~MusicFolderScan()
{
    m_progress.stop = true;
    // The worker writes into this object: it must be gone before we are.
    if (m_worker.joinable())
        m_worker.join();
}

void MusicFolderScan::start(const QString &folder, Preparation prepare)
{
    if (m_running)
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_folder = folder;
    m_result = {};
    m_progress.songsFound = 0;
    m_progress.songsToRead = -1;
    m_progress.songsRead = 0;
    m_progress.stop = false;
    m_prepared = 0;
    m_toPrepare = 0;
    m_preparing = bool(prepare);
    m_running = true;
    m_ticker.start();
    m_worker = std::thread([this, folder, prepare = std::move(prepare)] {
        library::ScanResult result;
        QString error;
        if (prepare)
            error = prepare(m_prepared, m_toPrepare);
        m_preparing = false;
        if (error.isEmpty()) {
            result = library::scanMusicFolder(folder, library::libraryFileForFolder(folder),
                                              &m_progress);
        } else {
            result.error = error;
        }
        m_result = std::move(result);
        QMetaObject::invokeMethod(this, &MusicFolderScan::workerDone, Qt::QueuedConnection);
    });
}

void MusicFolderScan::waitForFinished()
{
    if (m_worker.joinable())
        m_worker.join();
}

int MusicFolderScan::done() const
{
    return m_preparing ? m_prepared.load() : m_progress.songsRead.load();
}

int MusicFolderScan::total() const
{
    return m_preparing ? m_toPrepare.load() : m_progress.songsToRead.load();
}

void MusicFolderScan::workerDone()
{
    if (m_worker.joinable())
        m_worker.join();
    m_ticker.stop();
    m_running = false;
    emit finished();
}
