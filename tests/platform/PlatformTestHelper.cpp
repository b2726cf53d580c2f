// A child process for the tests that must end a process: a preferences
// writer killed in the middle of its writes, and terminate() before and
// inside the event loop.
#include <platform/Application.h>
#include <platform/DelayedMessage.h>
#include <platform/Sheets.h>
#include <platform/Timer.h>
#include <platform/UserDefaults.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVariantList>
#include <QWidget>

#include <cstdio>

namespace {

// Every write replaces the whole table with one in which every entry
// carries the same generation number, so a reader can tell a mixed table.
int writeLoop(const QString &path)
{
    platform::UserDefaults defaults(path);
    for (qint64 generation = 1;; ++generation) {
        QVariantList table;
        for (int i = 0; i < 300; ++i)
            table.append(
                QVariantMap{{QStringLiteral("Generation"), generation},
                            {QStringLiteral("Name"),
                             QStringLiteral("Entry %1 of generation %2").arg(i).arg(generation)}});
        defaults.setObject(QVariantMap{{QStringLiteral("Generation"), generation},
                                       {QStringLiteral("Table"), table}},
                           QStringLiteral("HallOfFame"));
        if (generation == 1) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

int terminateBeforeExec(int argc, char **argv, const QString &path)
{
    QApplication application(argc, argv);
    platform::UserDefaults defaults(path);
    defaults.setInteger(1, QStringLiteral("BeforeTerminate"));
    platform::terminate(3);
    defaults.setInteger(1, QStringLiteral("AfterTerminate")); // must never run
    return application.exec();
}

int terminateInModalRun(int argc, char **argv, const QString &path)
{
    QApplication application(argc, argv);
    platform::UserDefaults defaults(path);
    QWidget window;
    window.show();
    QDialog sheet;
    platform::performAfterDelay(0.0, [&] {
        platform::beginSheet(&sheet, &window);
        // A timer firing inside the modal run ends the program from there.
        platform::Timer::scheduledTimer(0.01, [&](platform::Timer *) {
            defaults.setInteger(1, QStringLiteral("InModalRun"));
            platform::terminate(4);
        });
        platform::runModalForWindow(&sheet);
        defaults.setInteger(1, QStringLiteral("AfterModalRun")); // must never run
    });
    application.exec();
    defaults.setInteger(1, QStringLiteral("AfterExec")); // must never run
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == QLatin1String("write-loop"))
        return writeLoop(path);
    if (mode == QLatin1String("terminate-before-exec"))
        return terminateBeforeExec(argc, argv, path);
    if (mode == QLatin1String("terminate-in-modal-run"))
        return terminateInModalRun(argc, argv, path);
    return 2;
}
