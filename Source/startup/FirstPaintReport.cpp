/*
 * Prints the time from a given exec moment to the first exposed window as a line of JSON, then
 * ends the process. An event filter on the application waits for that window.
 */
#include "Source/startup/FirstPaintReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

long long execNanoseconds = 0;

// Shared objects mapped into the process now.
int loadedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    // A library is mapped in several segments, one line each; the set counts its path once.
    QSet<QByteArray> paths;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so"))
            paths.insert(line.mid(slash));
    }
    return int(paths.size());
}

class FirstExpose final : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            // An expose event also comes when a window is hidden, so the window's state decides.
            if (window && window->isExposed()) {
                // Taken before the libraries are counted, so the counting adds no time; a
                // difference of 250000000 ns prints as 250.00.
                const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
                std::printf("{\"firstPaintMs\":%.2f,\"sharedObjects\":%d}\n",
                            double(now - execNanoseconds) * 1e-6, loadedLibraries());
                // _Exit need not flush streams, so a buffered line could be lost without this.
                std::fflush(stdout);
                std::_Exit(0);
            }
        }
        return false;
    }
};

void install()
{
    QCoreApplication::instance()->installEventFilter(new FirstExpose);
}

} // namespace

void reportFirstPaintIfAsked()
{
    const char *since = std::getenv("TONRIX_FIRST_PAINT_SINCE");
    if (!since || !*since)
        return;
    execNanoseconds = std::atoll(since);
    // The filter needs the application object, so install waits until that exists.
    qAddPreRoutine(install);
}
