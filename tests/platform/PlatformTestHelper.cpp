// A child process for the tests that must end a process: a preferences
// writer killed in the middle of its writes, a write killed just before
// its rename, and terminate() before and inside the event loop.
#include <platform/Application.h>
#include <platform/DelayedMessage.h>
#include <platform/Sheets.h>
#include <platform/Timer.h>
#include <platform/UserDefaults.h>
#include <platform/WholeFileWrite.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVariantList>
#include <QWidget>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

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
        // One line per finished write, so the test can let a chosen number pass.
        std::puts("written");
        std::fflush(stdout);
    }
}

// Killed with its new copy whole on the disk, before the rename: what a
// crash or a SIGKILL at the worst moment leaves.
int killedBeforeRename(const QString &path)
{
    platform::setWriteFaultForTesting([](platform::WriteStep step) {
        if (step == platform::WriteStep::Rename)
            std::raise(SIGKILL);
        return 0;
    });
    platform::writeWholeFile(path, "never renamed");
    return 1; // never reached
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

// Preferences on a full 64 KiB tmpfs in a mount namespace of this process
// alone: a write the disk cannot take must leave the old file whole. Says
// "skip" and ends with 77 where namespaces are not allowed.
int fullDisk(const QString &folder)
{
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0) {
        std::printf("skip: no private tmpfs (%s)\n", std::strerror(errno));
        return 77;
    }
    const QString path = folder + QStringLiteral("/Preferences.plist");
    platform::UserDefaults defaults(path);
    defaults.setObject(QStringLiteral("Ann"), QStringLiteral("LastHallOfFameName"));
    QVariantList table;
    for (int i = 0; i < 10; ++i)
        table.append(QVariantMap{{QStringLiteral("Name"), QStringLiteral("Player %1").arg(i)},
                                 {QStringLiteral("Score"), 1000 - i}});
    defaults.setObject(QVariantMap{{QStringLiteral("1-10"), table}}, QStringLiteral("HallOfFame"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const QByteArray before = file.readAll();
    file.close();

    // Fill what is left of the disk.
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 3;
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();

    defaults.setObject(QStringLiteral("Bob"), QStringLiteral("LastHallOfFameName"));
    const QString error = defaults.lastError();
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const QByteArray after = file.readAll();
    const QStringList left = QDir(folder).entryList(QDir::Files);
    std::printf("before %lld, after %lld, error \"%s\", files %s\n", qlonglong(before.size()),
                qlonglong(after.size()), qPrintable(error), qPrintable(left.join(u' ')));
    const bool whole = after == before && !error.isEmpty() && left.size() == 2 &&
                       left.contains(QStringLiteral("Preferences.plist")) &&
                       left.contains(QStringLiteral("filler")) &&
                       platform::UserDefaults(path).stringForKey(
                           QStringLiteral("LastHallOfFameName")) == QStringLiteral("Ann");
    return whole ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == QLatin1String("full-disk"))
        return fullDisk(path);
    if (mode == QLatin1String("killed-before-rename"))
        return killedBeforeRename(path);
    if (mode == QLatin1String("write-loop"))
        return writeLoop(path);
    if (mode == QLatin1String("terminate-before-exec"))
        return terminateBeforeExec(argc, argv, path);
    if (mode == QLatin1String("terminate-in-modal-run"))
        return terminateInModalRun(argc, argv, path);
    return 2;
}
