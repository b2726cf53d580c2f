#pragma once

#include "library/importers/PlayerImport.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <thread>

// Imports another music program's library into its library file on a
// worker thread, so the event loop never waits for it.
//
// Threads: start() and the accessors are called on the object's thread;
// the worker writes only the result, which is read only after finished(),
// emitted on the object's thread by a queued call. The destructor joins
// the worker before the object goes away (an import cannot be stopped; it
// takes a second or two for the largest libraries).
class PlayerLibraryImport : public QObject
{
    Q_OBJECT

public:
    explicit PlayerLibraryImport(QObject *parent = nullptr);
    ~PlayerLibraryImport() override;

    // Imports `file` (rhythmdb.xml, a program's database) into
    // library::libraryFileForPlayerLibrary of it. Not while one runs.
    void start(const QString &file);
    bool isRunning() const { return m_running; }
    // Blocks until the worker is done (tests and tools).
    void waitForFinished();

    const QString &file() const { return m_file; }
    // Once finished.
    const library::ImportResult &result() const { return m_result; }

    // For the player, what the import left out and why, one line each,
    // e.g. "Left out of the Rhythmbox library: 3 hidden songs; 1 song not
    // in a file."; empty when nothing was.
    static QString leftOutText(const library::ImportResult &result);

signals:
    void finished();

private:
    void workerDone();

    QString m_file;
    library::ImportResult m_result;
    bool m_running = false;
    std::thread m_worker;
};
