#pragma once

#include "library/FolderScan.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// Scans a music folder into its library file on a worker thread, so the
// event loop never waits for it, and tells the welcome page how far it is.
//
// Threads: start() and the accessors are called on the object's thread.
// The worker shares with the object only a state they both own, so that
// the object never has to wait for it without end: it writes the progress
// atomics and, before it ends, the result, which the object reads only
// after finished(). finished() is emitted on the object's thread by a
// queued call. Going away, or the program ending (platform::terminate), the
// object stops the worker and waits a moment for it; a worker that does
// not end by then (a disk that does not answer) is left to end by itself,
// and writes nothing: the library file is replaced whole or not at all.
class MusicFolderScan : public QObject
{
    Q_OBJECT

public:
    // Work done on the worker before the scan (making the demo music):
    // it reports its own progress through the two counters and answers an
    // error text, empty when all went well.
    using Preparation = std::function<QString(std::atomic<int> &done, std::atomic<int> &total)>;

    // How long quitting waits for a stopped worker: the game ends within
    // two seconds whatever its workers are doing.
    static constexpr std::chrono::milliseconds longestWaitAtQuit{1000};

    explicit MusicFolderScan(QObject *parent = nullptr);
    ~MusicFolderScan() override;

    // Scans `folder` into library::libraryFileForFolder(folder), after
    // `prepare` when one is given. Not while a scan runs.
    void start(const QString &folder, Preparation prepare = {});
    bool isRunning() const { return m_running; }
    // Asks the worker to end the scan early, writing nothing; finished()
    // follows once it has. The preparation is not stopped.
    void stop();
    // Blocks until the worker is done (tests and tools).
    void waitForFinished();

    const QString &folder() const { return m_folder; }
    // While preparing: what the preparation reports. While scanning: songs
    // whose tags were read, of those to read; -1 while the folder is walked,
    // when found() counts the songs the walk has met so far.
    bool isPreparing() const;
    int done() const;
    int total() const;
    int found() const;
    // Once finished.
    const library::ScanResult &result() const { return m_result; }

signals:
    void progressed(); // a few times a second while it runs
    void finished();

private:
    struct Work;

    void workerDone();
    // Stops the worker and waits for it, `longestWaitAtQuit` at most.
    void letGo();

    QString m_folder;
    std::shared_ptr<Work> m_work; // the running or last scan's; null before the first
    library::ScanResult m_result;
    bool m_running = false;
    QTimer m_ticker;
};
