#pragma once

#include "library/FolderScan.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

// Scans a music folder into its library file on a worker thread, so the
// event loop never waits for it, and tells the welcome page how far it is.
//
// Threads: start() and the accessors are called on the object's thread;
// the worker writes only the progress atomics and, before it ends, the
// result, which is read only after finished(). finished() is emitted on the
// object's thread by a queued call. The destructor stops and joins the
// worker before the object goes away.
class MusicFolderScan : public QObject
{
    Q_OBJECT

public:
    // Work done on the worker before the scan (making the demo music):
    // it reports its own progress through the two counters and answers an
    // error text, empty when all went well.
    using Preparation = std::function<QString(std::atomic<int> &done, std::atomic<int> &total)>;

    explicit MusicFolderScan(QObject *parent = nullptr);
    ~MusicFolderScan() override;

    // Scans `folder` into library::libraryFileForFolder(folder), after
    // `prepare` when one is given. Not while a scan runs.
    void start(const QString &folder, Preparation prepare = {});
    bool isRunning() const { return m_running; }
    // Asks the worker to end the scan early, writing nothing; finished()
    // follows once it has. The preparation is not stopped.
    void stop() { m_progress.stop = true; }
    // Blocks until the worker is done (tests and tools).
    void waitForFinished();

    const QString &folder() const { return m_folder; }
    // While preparing: what the preparation reports. While scanning: songs
    // whose tags were read, of those to read; -1 while the folder is walked,
    // when found() counts the songs the walk has met so far.
    bool isPreparing() const { return m_preparing.load(); }
    int done() const;
    int total() const;
    int found() const { return m_progress.songsFound.load(); }
    // Once finished.
    const library::ScanResult &result() const { return m_result; }

signals:
    void progressed(); // a few times a second while it runs
    void finished();

private:
    void workerDone();

    QString m_folder;
    library::ScanProgress m_progress;
    std::atomic<int> m_prepared{0};
    std::atomic<int> m_toPrepare{0};
    std::atomic<bool> m_preparing{false};
    library::ScanResult m_result;
    bool m_running = false;
    QTimer m_ticker;
    std::thread m_worker;
};
