// The statistics recorder on a real read-only folder and a real full disk,
// in a mount namespace of this process alone: every write that cannot go
// through must be signalled, the recorder must keep the quiz, and once the
// fault is gone the next write must store it with the new one. Says "skip"
// and ends with 77 where namespaces or mounts are not allowed.
#include "Source/statistics/StatisticsRecorder.h"
#include "Source/statistics/StatisticsStore.h"

#include "StatisticsSamples.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Only the day differs between the quizzes recorded here; the single player's 9 points are the 9
// of the single question.
QuizRecord sample(int day)
{
    using namespace statisticssamples;
    return quiz(
        QStringLiteral("Road Trip"), 7, day, {player(QString(), 9, 1, 0, 0)},
        {question(QStringLiteral("Blue Hour"), QStringLiteral("Sleepwalkers"), 0, 0, 1.0, 9)});
}

struct Outcome
{
    // These count signals, not quizzes, so a signal sent twice shows as well as one that never
    // came.
    int written = 0, failed = 0;
    QString reason;
};

Outcome recordOne(StatisticsRecorder &recorder, int day)
{
    Outcome outcome;
    // Both lambdas hold outcome by reference, so they must be disconnected before this function
    // returns; the recorder outlives the call in both tests.
    auto a = QObject::connect(&recorder, &StatisticsRecorder::written, [&] { ++outcome.written; });
    auto b = QObject::connect(&recorder, &StatisticsRecorder::writeFailed,
                              [&](const QString &, const QString &reason) {
                                  ++outcome.failed;
                                  outcome.reason = reason;
                              });
    recorder.record(sample(day));
    recorder.waitForWrites();
    // main() never runs an event loop, so anything queued for this thread is delivered only here,
    // after the wait.
    QCoreApplication::processEvents();
    QObject::disconnect(a);
    QObject::disconnect(b);
    return outcome;
}

std::int64_t storedQuizzes(const QString &path)
{
    StatisticsStore store(path, StatisticsStore::Access::ReadOnly);
    // The -1 for a store that does not open can never pass for the expected count of 3.
    return store.open() ? store.quizCount() : -1;
}

bool privateNamespace()
{
    // The order matters: mounts are made private only inside the new namespace. Without that
    // second step, mounts made here could propagate back to the rest of the system where they are
    // shared.
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

int skip(const char *what)
{
    // errno must still be that of the failed call, so callers come here at once.
    std::printf("skip: %s (%s)\n", what, std::strerror(errno));
    return 77;
}

int fail(const char *step, const Outcome &outcome)
{
    std::printf("%s: written %d, failed %d, reason \"%s\"\n", step, outcome.written, outcome.failed,
                qPrintable(outcome.reason));
    return 1;
}

// The folder made read-only under the recorder's feet, with a database in it.
int readOnlyFolder(const QString &folder)
{
    if (!privateNamespace())
        return skip("no private mount namespace");
    const QByteArray place = QFile::encodeName(folder);
    // Binding the folder onto itself makes it a mount point of its own, which the remounts below
    // need to act on this folder alone.
    if (::mount(place.constData(), place.constData(), nullptr, MS_BIND, nullptr) != 0)
        return skip("no bind mount");
    const QString path = folder + QStringLiteral("/Statistics.sqlite");
    {
        // This scope ends the first recorder before the remount, which the kernel refuses with
        // EBUSY while a file on the mount is open for writing.
        StatisticsRecorder recorder(path);
        if (const Outcome first = recordOne(recorder, 1); first.written != 1)
            return fail("before", first);
    }
    if (::mount(nullptr, place.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
        0)
        return skip("no read-only remount");
    // This recorder meets the folder already read-only and lives on past the repair, so the
    // refused quiz of day 2 has to survive inside it.
    StatisticsRecorder recorder(path);
    const Outcome refused = recordOne(recorder, 2);
    if (refused.failed != 1 || refused.written != 0)
        return fail("read-only", refused);
    if (::mount(nullptr, place.constData(), nullptr, MS_REMOUNT | MS_BIND, nullptr) != 0)
        return skip("no read-write remount");
    const Outcome again = recordOne(recorder, 3);
    if (again.written != 1 || again.failed != 0)
        return fail("writable again", again);
    std::printf("read-only: \"%s\"\n", qPrintable(refused.reason));
    // Three are day 1, the kept day 2 and day 3, although the last call saw a single written
    // signal. On failure the stored count is printed in the place of "written".
    return storedQuizzes(path) == 3 ? 0 : fail("stored", {int(storedQuizzes(path)), 0, {}});
}

// A 256 KiB tmpfs filled up after the first quiz.
int fullDisk(const QString &folder)
{
    if (!privateNamespace())
        return skip("no private mount namespace");
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k") != 0)
        return skip("no tmpfs");
    const QString path = folder + QStringLiteral("/Statistics.sqlite");
    StatisticsRecorder recorder(path);
    if (const Outcome first = recordOne(recorder, 1); first.written != 1)
        return fail("before", first);
    QFile filler(folder + QStringLiteral("/filler"));
    // Unbuffered, so a full disk shows in the result of write() itself and not later in a flush.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 3;
    const QByteArray block(512, 'x');
    // Ends at the first short or failed write, after at most 512 blocks, since 512 times 512 bytes
    // is 256 KiB.
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    const Outcome refused = recordOne(recorder, 2);
    if (refused.failed != 1 || refused.written != 0)
        return fail("full", refused);
    // The file was closed first because an open file keeps its space even after it is removed.
    QFile::remove(filler.fileName());
    const Outcome again = recordOne(recorder, 3);
    if (again.written != 1 || again.failed != 0)
        return fail("room again", again);
    std::printf("full disk: \"%s\"\n", qPrintable(refused.reason));
    return storedQuizzes(path) == 3 ? 0 : fail("stored", {int(storedQuizzes(path)), 0, {}});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Exit code 2 stands for a wrong call, 1 for a failed check, 3 for a filler file that could
    // not be created.
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (mode == QLatin1String("read-only"))
        return readOnlyFolder(folder);
    if (mode == QLatin1String("full-disk"))
        return fullDisk(folder);
    return 2;
}
