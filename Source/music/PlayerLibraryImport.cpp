/*
 * Runs one import at a time on a worker thread and words its outcome for the player. start()
 * launches the worker, which fills m_result and then queues workerDone() to the object's thread;
 * there the thread is joined, the running flag falls and finished() goes out. The join before
 * finished() is what makes the result ready to read without a lock.
 */
#include "Source/music/PlayerLibraryImport.h"

#include <QLocale>

PlayerLibraryImport::PlayerLibraryImport(QObject *parent) : QObject(parent) {}

PlayerLibraryImport::~PlayerLibraryImport()
{
    // The worker writes into this object: it must be gone before we are.
    if (m_worker.joinable())
        m_worker.join();
}

void PlayerLibraryImport::start(const QString &file)
{
    if (m_running)
        return;
    // Assigning to a std::thread that is still joinable would end the program.
    if (m_worker.joinable())
        m_worker.join();
    m_file = file;
    m_result = {};
    m_running = true;
    m_worker = std::thread([this, file] {
        const std::optional<library::PlayerLibrary> library = library::playerLibraryAt(file);
        const QString source = library ? library->file : file;
        m_result =
            library::importPlayerLibrary(source, library::libraryFileForPlayerLibrary(source));
        // Queued, because workerDone() joins the worker: called directly it would run on the
        // worker and make it wait for itself.
        QMetaObject::invokeMethod(this, &PlayerLibraryImport::workerDone, Qt::QueuedConnection);
    });
}

void PlayerLibraryImport::waitForFinished()
{
    // The result is there after this, but isRunning() stays true and finished() is still to come
    // until the event loop delivers workerDone().
    if (m_worker.joinable())
        m_worker.join();
}

void PlayerLibraryImport::workerDone()
{
    // waitForFinished() may have joined already, and joining twice throws.
    if (m_worker.joinable())
        m_worker.join();
    // Cleared before the signal, so a slot of finished() may call start() at once.
    m_running = false;
    emit finished();
}

QString PlayerLibraryImport::leftOutText(const library::ImportResult &result)
{
    using library::LeftOutReason;
    const QLocale locale;
    const auto count = [&](LeftOutReason reason, const char *one, const char *many) {
        const std::size_t n = result.counts.leftOut[reason];
        // None gives an empty text, which the loop below drops; 1 takes the singular; 1234 reads
        // "1,234 hidden songs" in a US English locale.
        return n == 0 ? QString() : n == 1 ? tr(one) : tr(many).arg(locale.toString(qulonglong(n)));
    };
    QStringList parts;
    for (const QString &part :
         {count(LeftOutReason::Hidden, QT_TR_NOOP("1 hidden song"), QT_TR_NOOP("%1 hidden songs")),
          count(LeftOutReason::Unavailable, QT_TR_NOOP("1 song whose file is gone"),
                QT_TR_NOOP("%1 songs whose files are gone")),
          count(LeftOutReason::NotAFile, QT_TR_NOOP("1 song not in a file"),
                QT_TR_NOOP("%1 songs not in files")),
          count(LeftOutReason::PartOfFile, QT_TR_NOOP("1 song of a cue sheet"),
                QT_TR_NOOP("%1 songs of cue sheets")),
          count(LeftOutReason::Duplicate, QT_TR_NOOP("1 song listed twice"),
                QT_TR_NOOP("%1 songs listed twice")),
          count(LeftOutReason::Unreadable, QT_TR_NOOP("1 unreadable entry"),
                QT_TR_NOOP("%1 unreadable entries"))}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    const QString program = result.player ? library::nameOf(*result.player) : QString();
    QStringList lines;
    // Semicolons between the reasons: a reason may have a comma of its own.
    if (!parts.isEmpty())
        lines.append(
            tr("Left out of the %1 library: %2.").arg(program, parts.join(QStringLiteral("; "))));
    // The faults themselves are the reader's own words, as a broken
    // library's are in the alert.
    for (const QString &problem : result.problems)
        lines.append(tr("Not read: %1").arg(problem));
    // Two duplicates, one unreadable entry and one problem make two lines, the first ending "2
    // songs listed twice; 1 unreadable entry."
    return lines.join(u'\n');
}
