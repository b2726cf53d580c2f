// One game per preferences folder: the second start finds the first, asks
// it to come forward and gives way. The socket lives in the user's private
// runtime folder and both ends talk only to a process of the same user; a
// lock or a socket left by a game that is gone, or a lock that names no
// live game, is taken over.
//
// Every test has a runtime folder and a temporary folder of its own, and
// checks at its end that nothing it made is in the system's temporary
// folder.
#include "Source/startup/SingleInstance.h"
#include "Source/startup/AlreadyRunningAlert.h"
#include "Source/startup/LockFileHolder.h"

#include "platform/PanelResponder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool entryExists(const QString &path)
{
    struct stat info = {};
    return ::lstat(encoded(path).constData(), &info) == 0;
}

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(encoded(path).constData(), &info) == 0 ? info.st_mode : 0;
}

void makeFolder(const QString &path, mode_t mode)
{
    ASSERT_EQ(::mkdir(encoded(path).constData(), 0700), 0) << qPrintable(path);
    ASSERT_EQ(::chmod(encoded(path).constData(), mode), 0); // past the umask
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(contents);
}

// A lock file as QLockFile writes it.
QByteArray lockNaming(qint64 pid, const QByteArray &host = QSysInfo::machineHostName().toUtf8(),
                      const QByteArray &boot = QSysInfo::bootUniqueId())
{
    return QByteArray::number(pid) + "\nsingle_instance_test\n" + host + '\n' +
           QSysInfo::machineUniqueId() + '\n' + boot + '\n';
}

qint64 pidOfAProcessThatIsGone()
{
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    return gone;
}

sockaddr_un addressOf(const QByteArray &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min<size_t>(size_t(path.size()), sizeof address.sun_path - 1));
    return address;
}

// What a game killed with SIGKILL leaves: a socket file nothing listens on.
void leaveSocketOfADeadGame(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(encoded(path));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(S_ISSOCK(modeOf(path)));
}

} // namespace

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_systemTemporaryFolder = QDir::tempPath();
        saveEnvironment("XDG_RUNTIME_DIR");
        saveEnvironment("TMPDIR");
        makeFolder(runtimeFolder(), 0700);
        makeFolder(temporaryFolder(), 0700);
        qputenv("XDG_RUNTIME_DIR", encoded(runtimeFolder()));
        qputenv("TMPDIR", encoded(temporaryFolder()));
    }

    void TearDown() override
    {
        m_instances.clear();
        for (const auto &[name, value] : m_savedEnvironment) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
        for (const QString &name : m_socketNames)
            EXPECT_FALSE(entryExists(m_systemTemporaryFolder + QLatin1Char('/') + name))
                << "left in the system's temporary folder: " << qPrintable(name);
    }

    QString runtimeFolder() const { return m_folder.filePath(QStringLiteral("run")); }
    QString temporaryFolder() const { return m_folder.filePath(QStringLiteral("tmp")); }
    QString preferences() const
    {
        return m_folder.filePath(QStringLiteral("config/tonrix/Preferences.plist"));
    }
    QString lockPath() const
    {
        return m_folder.filePath(QStringLiteral("config/tonrix/Tonrix.lock"));
    }
    QString ownFallbackFolder() const
    {
        return temporaryFolder() + QStringLiteral("/tonrix-runtime-") +
               QString::number(::geteuid());
    }

    // A start of the game, as it is in the process until the test ends
    // (or `reset` ends it).
    SingleInstance &start(const QString &preferencesPath = {})
    {
        m_instances.push_back(std::make_unique<SingleInstance>(
            preferencesPath.isEmpty() ? preferences() : preferencesPath));
        m_socketNames.append(m_instances.back()->socketName());
        return *m_instances.back();
    }

    // Whether one more start finds a game that comes forward. It runs on a
    // thread of its own, as it waits for the answer of the game, whose event
    // loop is this thread's.
    bool aSecondStartIsTold()
    {
        SingleInstance &second = start();
        bool told = false;
        bool claimed = true;
        QEventLoop loop;
        std::thread starting([&] {
            claimed = second.claim(&told);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        starting.join();
        EXPECT_FALSE(claimed);
        return told;
    }

    void saveEnvironment(const char *name)
    {
        m_savedEnvironment.emplace_back(
            name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }

    QTemporaryDir m_folder;
    QString m_systemTemporaryFolder;
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_savedEnvironment;
    std::vector<std::unique_ptr<SingleInstance>> m_instances;
    QStringList m_socketNames;
};

TEST_F(SingleInstanceTest, ASecondStartBringsTheFirstForwardAndGivesWay)
{
    SingleInstance &first = start();
    ASSERT_TRUE(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    // In the runtime folder, for the user alone.
    EXPECT_EQ(first.socketPath(), runtimeFolder() + QLatin1Char('/') + first.socketName());
    EXPECT_TRUE(first.socketName().startsWith(QLatin1String("tonrix-")));
    EXPECT_EQ(modeOf(first.socketPath()), mode_t(S_IFSOCK | 0700));

    EXPECT_TRUE(aSecondStartIsTold());
    EXPECT_EQ(asked.count(), 1);

    // Another folder is another player's game.
    EXPECT_TRUE(start(m_folder.filePath(QStringLiteral("other/Preferences.plist"))).claim());

    // A game that ends (Quit) takes its socket and its lock with it.
    const QString socket = first.socketPath();
    first.release();
    EXPECT_FALSE(entryExists(socket));
    EXPECT_FALSE(entryExists(lockPath()));
    EXPECT_TRUE(start().claim());
}

TEST_F(SingleInstanceTest, TheSocketOfAGameThatWasKilledIsReplaced)
{
    QDir().mkpath(QFileInfo(preferences()).absolutePath());
    const QString socket = runtimeFolder() + QLatin1Char('/') + start().socketName();
    leaveSocketOfADeadGame(socket);
    writeFile(lockPath(), lockNaming(pidOfAProcessThatIsGone()));

    SingleInstance &game = start();
    ASSERT_TRUE(game.claim());
    QSignalSpy asked(&game, &SingleInstance::activationRequested);
    EXPECT_EQ(game.socketPath(), socket);
    EXPECT_TRUE(aSecondStartIsTold());
    EXPECT_EQ(asked.count(), 1);
}

// An empty lock is what a full disk leaves; each of these once kept every
// start out with "Tonrix is already running." and no game running.
TEST_F(SingleInstanceTest, ALockThatNamesNoLiveGameOfThisUserHereIsTakenOver)
{
    std::unique_ptr<QProcess> notTheGame;
    const std::vector<std::pair<const char *, std::function<void(const QString &)>>> cases = {
        {"empty", [](const QString &lock) { writeFile(lock, {}); }},
        {"garbled", [](const QString &lock) { writeFile(lock, "\xff\xfe\x01garbage\n\n\n"); }},
        {"only a number", [](const QString &lock) { writeFile(lock, "1\n"); }},
        {"a folder",
         [](const QString &lock) {
             makeFolder(lock, 0755);
             writeFile(lock + QStringLiteral("/inside"), "x");
         }},
        {"a FIFO",
         [](const QString &lock) { ASSERT_EQ(::mkfifo(encoded(lock).constData(), 0600), 0); }},
        {"a link to nowhere",
         [](const QString &lock) {
             ASSERT_EQ(::symlink("/nonexistent/Tonrix.lock", encoded(lock).constData()), 0);
         }},
        // This very process is a live game of this user; only the host or
        // the boot makes it none.
        {"another host",
         [](const QString &lock) { writeFile(lock, lockNaming(::getpid(), "elsewhere")); }},
        {"an earlier boot",
         [](const QString &lock) {
             writeFile(lock, lockNaming(::getpid(), QSysInfo::machineHostName().toUtf8(),
                                        "00000000-0000-0000-0000-000000000000"));
         }},
        {"a dead process",
         [](const QString &lock) { writeFile(lock, lockNaming(pidOfAProcessThatIsGone())); }},
        {"a live process that is not the game",
         [&notTheGame](const QString &lock) {
             notTheGame = std::make_unique<QProcess>();
             notTheGame->start(QStringLiteral("sleep"), {QStringLiteral("60")});
             ASSERT_TRUE(notTheGame->waitForStarted());
             writeFile(lock, lockNaming(notTheGame->processId()));
         }},
    };
    QDir().mkpath(QFileInfo(preferences()).absolutePath());
    for (const auto &[what, makeLock] : cases) {
        SCOPED_TRACE(what);
        makeLock(lockPath());
        SingleInstance &game = start();
        EXPECT_TRUE(game.claim());
        EXPECT_EQ(liveGameNamedBy(lockPath()), ::getpid());
        EXPECT_TRUE(aSecondStartIsTold());
        game.release();
        ASSERT_FALSE(entryExists(lockPath()));
        if (notTheGame) {
            notTheGame->kill();
            notTheGame->waitForFinished();
            notTheGame.reset();
        }
    }
}

// A lock that keeps a start out though no game answers: the alert names the
// lock, and the process when there is one, so the player knows what to end
// or remove.
TEST_F(SingleInstanceTest, AGameThatHoldsTheLockButDoesNotAnswerIsNamedInTheAlert)
{
    QDir().mkpath(QFileInfo(preferences()).absolutePath());
    struct Case
    {
        const char *what;
        QByteArray lock;
        bool nativeLockHeld;
        qint64 runningGame;
    };
    const std::vector<Case> cases = {
        // This process is a live game of this user, and has no socket.
        {"a live game", lockNaming(::getpid()), false, ::getpid()},
        // Garbled, but a live QLockFile of a game that just made it holds it.
        {"held while written", "", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(lockPath(), c.lock);
        const int held = ::open(encoded(lockPath()).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        if (c.nativeLockHeld) {
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }

        SingleInstance &game = start();
        bool told = true;
        EXPECT_FALSE(game.claim(&told));
        EXPECT_FALSE(told);
        EXPECT_EQ(game.runningGamePid(), c.runningGame);
        EXPECT_TRUE(entryExists(lockPath()));

        platform::PanelResponder responder;
        AlreadyRunningAlert::run(game);
        ASSERT_EQ(responder.shown().size(), 1u);
        EXPECT_EQ(responder.shown().front().title, QStringLiteral("Tonrix is already running."));
        const QString message = responder.shown().front().message;
        EXPECT_TRUE(message.contains(lockPath())) << qPrintable(message);
        if (c.runningGame) {
            EXPECT_TRUE(message.contains(QString::number(c.runningGame))) << qPrintable(message);
        }
        ::close(held);
        QFile::remove(lockPath());
    }
}

TEST_F(SingleInstanceTest, WithoutAPrivateRuntimeFolderTheGameMakesItsOwn)
{
    const QString everyones = m_folder.filePath(QStringLiteral("everyones"));
    makeFolder(everyones, 0777);
    // None at all, and one that others can write.
    for (const std::optional<QString> &runtime :
         {std::optional<QString>(), std::optional(everyones)}) {
        SCOPED_TRACE(runtime.value_or(QStringLiteral("no runtime folder")).toStdString());
        if (runtime)
            qputenv("XDG_RUNTIME_DIR", encoded(*runtime));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        SingleInstance &game = start();
        ASSERT_TRUE(game.claim());
        EXPECT_EQ(game.socketPath(), ownFallbackFolder() + QLatin1Char('/') + game.socketName());
        EXPECT_EQ(modeOf(ownFallbackFolder()), mode_t(S_IFDIR | 0700));
        EXPECT_TRUE(aSecondStartIsTold());
        game.release();
        EXPECT_TRUE(QDir(everyones).isEmpty());
    }
}

// The game's folder in a shared temporary folder is not used unless it is
// this user's alone: the game still starts, guarded by its lock alone, and
// a second start asks nothing there.
TEST_F(SingleInstanceTest, AFolderOfTheGamesNameThatIsNotPrivateIsNotUsed)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString elsewhere = m_folder.filePath(QStringLiteral("elsewhere"));
    makeFolder(elsewhere, 0700);
    const std::vector<std::pair<const char *, std::function<void(const QString &)>>> cases = {
        {"a link to a private folder",
         [&elsewhere](const QString &folder) {
             ASSERT_EQ(::symlink(encoded(elsewhere).constData(), encoded(folder).constData()), 0);
         }},
        {"a folder others can write", [](const QString &folder) { makeFolder(folder, 0777); }},
        {"a folder its group can write", [](const QString &folder) { makeFolder(folder, 0770); }},
        {"a file", [](const QString &folder) { writeFile(folder, {}); }},
    };
    for (const auto &[what, makeOddFolder] : cases) {
        SCOPED_TRACE(what);
        makeOddFolder(ownFallbackFolder());
        SingleInstance &game = start();
        EXPECT_TRUE(game.claim());
        EXPECT_TRUE(game.socketPath().isEmpty());
        EXPECT_FALSE(aSecondStartIsTold());
        game.release();
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        if (QFileInfo(ownFallbackFolder()).isDir() && !QFileInfo(ownFallbackFolder()).isSymLink())
            QDir(ownFallbackFolder()).removeRecursively();
        else
            QFile::remove(ownFallbackFolder());
    }
}

namespace {

// A process of another user, forked from the test and switched to that
// user. The child makes only system calls.
pid_t runAsUser(uid_t uid, gid_t gid, const std::function<int()> &body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    return child;
}

int exitStatusOf(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void writeAll(int fd, const char *bytes, ssize_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(count));
        if (written <= 0)
            return;
        bytes += written;
        count -= written;
    }
}

// Reports each connection it takes as "C" followed by what it was sent.
void takeConnection(int listening, int report)
{
    const int connection = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return;
    writeAll(report, "C", 1);
    char buffer[256];
    pollfd waiting = {connection, POLLIN, 0};
    while (::poll(&waiting, 1, 5000) > 0) {
        const ssize_t got = ::read(connection, buffer, sizeof buffer);
        if (got <= 0)
            break;
        writeAll(report, buffer, got);
    }
    ::close(connection);
}

// A server of another user on a socket path, until it is told to stop;
// then it tells what it was sent.
class OtherUsersServer
{
public:
    // `folderToMake`: a folder the other user makes first (empty: none).
    bool start(uid_t uid, gid_t gid, const QString &socketPath, const QString &folderToMake = {})
    {
        int ready[2], stop[2], report[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(stop, O_CLOEXEC) != 0 ||
            ::pipe2(report, O_CLOEXEC) != 0)
            return false;
        const QByteArray path = encoded(socketPath);
        const QByteArray folder = encoded(folderToMake);
        m_child = runAsUser(uid, gid, [&] {
            // The parent's ends: the stop pipe ends only when no one holds them.
            ::close(ready[0]);
            ::close(stop[1]);
            ::close(report[0]);
            if (!folder.isEmpty() && ::mkdir(folder.constData(), 0700) != 0)
                return 2;
            const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un address = addressOf(path);
            if (::bind(listening, reinterpret_cast<const sockaddr *>(&address), sizeof address) !=
                    0 ||
                ::listen(listening, 8) != 0)
                return 3;
            writeAll(ready[1], "R", 1);
            for (;;) {
                pollfd waiting[2] = {{listening, POLLIN, 0}, {stop[0], POLLIN, 0}};
                if (::poll(waiting, 2, -1) < 0)
                    return 4;
                if (waiting[0].revents & POLLIN) {
                    takeConnection(listening, report[1]);
                    continue;
                }
                if (waiting[1].revents) {
                    ::fcntl(listening, F_SETFL, O_NONBLOCK); // the ones still queued
                    pollfd queued = {listening, POLLIN, 0};
                    while (::poll(&queued, 1, 0) > 0)
                        takeConnection(listening, report[1]);
                    return 0;
                }
            }
        });
        ::close(ready[1]);
        ::close(stop[0]);
        ::close(report[1]);
        m_stop = stop[1];
        m_report = report[0];
        char answer = 0;
        const bool listening = ::read(ready[0], &answer, 1) == 1 && answer == 'R';
        ::close(ready[0]);
        return listening;
    }

    // Stops the server; what it was sent, "C" before each connection.
    QByteArray stop()
    {
        ::close(m_stop);
        QByteArray sent;
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::read(m_report, buffer, sizeof buffer)) > 0)
            sent.append(buffer, got);
        ::close(m_report);
        m_status = exitStatusOf(m_child);
        m_child = -1;
        return sent;
    }

    int status() const { return m_status; }

    ~OtherUsersServer()
    {
        if (m_child > 0)
            stop();
    }

private:
    pid_t m_child = -1;
    int m_stop = -1;
    int m_report = -1;
    int m_status = -1;
};

} // namespace

// Another user of the machine, made for these tests: that takes root.
class SingleInstanceOtherUserTest : public SingleInstanceTest
{
protected:
    static void SetUpTestSuite()
    {
        if (::geteuid() != 0) {
            s_skipReason = "not run as root: these tests make a user of their own with "
                           "useradd and run a server and a client as that user";
            return;
        }
        const QString useradd = QStandardPaths::findExecutable(
            QStringLiteral("useradd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (useradd.isEmpty()) {
            s_skipReason = "no useradd to make another user with";
            return;
        }
        s_userName = QStringLiteral("tonrixpeer%1").arg(::getpid());
        QProcess make;
        make.start(useradd,
                   {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                    QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), s_userName});
        make.waitForFinished();
        const struct passwd *user = ::getpwnam(s_userName.toLocal8Bit().constData());
        if (make.exitCode() != 0 || !user) {
            s_skipReason = "useradd could not make another user: " +
                           make.readAllStandardError().trimmed().toStdString();
            s_userName.clear();
            return;
        }
        s_uid = user->pw_uid;
        s_gid = user->pw_gid;
    }

    static void TearDownTestSuite()
    {
        if (s_userName.isEmpty())
            return;
        QProcess::execute(
            QStandardPaths::findExecutable(QStringLiteral("userdel"),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}),
            {s_userName});
        s_userName.clear();
    }

    void SetUp() override
    {
        if (!s_skipReason.empty())
            GTEST_SKIP() << s_skipReason;
        SingleInstanceTest::SetUp();
        // The other user walks into the test's folder, and may write in a
        // shared folder with the sticky bit, as in /tmp.
        ASSERT_EQ(::chmod(encoded(m_folder.path()).constData(), 0755), 0);
        makeFolder(sharedFolder(), 01777);
    }

    QString sharedFolder() const { return m_folder.filePath(QStringLiteral("shared")); }

    static inline std::string s_skipReason;
    static inline QString s_userName;
    static inline uid_t s_uid = 0;
    static inline gid_t s_gid = 0;
};

// What another user could do in /tmp before: make the game's folder, or its
// socket, first, and answer a second start for the game.
TEST_F(SingleInstanceOtherUserTest, AFolderAndSocketMadeFirstByAnotherUserAreNotTrusted)
{
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", encoded(sharedFolder()));
    const QString folder =
        sharedFolder() + QStringLiteral("/tonrix-runtime-") + QString::number(::geteuid());
    OtherUsersServer other;
    ASSERT_TRUE(
        other.start(s_uid, s_gid, folder + QLatin1Char('/') + start().socketName(), folder));

    SingleInstance &game = start();
    EXPECT_TRUE(game.claim());
    EXPECT_TRUE(game.socketPath().isEmpty());
    EXPECT_FALSE(aSecondStartIsTold());
    EXPECT_EQ(other.stop(), QByteArray());
    EXPECT_EQ(other.status(), 0);
}

// Even where another user's server stands in the socket's place (here put
// there by root), a second start connects but asks nothing of it.
TEST_F(SingleInstanceOtherUserTest, AnotherUsersServerInTheGamesPlaceIsNotAsked)
{
    SingleInstance &game = start();
    ASSERT_TRUE(game.claim());
    QSignalSpy asked(&game, &SingleInstance::activationRequested);
    const QString theirs = sharedFolder() + QStringLiteral("/s");
    OtherUsersServer other;
    ASSERT_TRUE(other.start(s_uid, s_gid, theirs));
    ASSERT_EQ(::rename(encoded(theirs).constData(), encoded(game.socketPath()).constData()), 0);

    EXPECT_FALSE(aSecondStartIsTold());
    const QByteArray sent = other.stop();
    EXPECT_TRUE(sent.startsWith('C')) << "the second start never connected";
    EXPECT_FALSE(sent.contains("come forward")) << sent.constData();
    EXPECT_EQ(asked.count(), 0);
}

// The game, too, hears only its own user, even where the socket's mode has
// been opened to everyone: another user's request gets no answer and
// brings nothing forward.
TEST_F(SingleInstanceOtherUserTest, AnotherUserCannotBringTheGameForward)
{
    ASSERT_EQ(::chmod(encoded(runtimeFolder()).constData(), 0711), 0);
    SingleInstance &game = start();
    ASSERT_TRUE(game.claim());
    ASSERT_EQ(::chmod(encoded(game.socketPath()).constData(), 0777), 0);
    QSignalSpy asked(&game, &SingleInstance::activationRequested);

    // The game answers from this thread's event loop, which runs until the
    // other user's client has ended (its end of `done` closes with it).
    int done[2];
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    const QByteArray path = encoded(game.socketPath());
    const pid_t client = runAsUser(s_uid, s_gid, [&path, &done] {
        ::close(done[0]);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(path);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return 2;
        writeAll(fd, "come forward\n", 13);
        pollfd answer = {fd, POLLIN, 0};
        char buffer[64];
        const bool answered = ::poll(&answer, 1, 5000) > 0 && ::read(fd, buffer, sizeof buffer) > 0;
        return answered ? 1 : 0;
    });
    ::close(done[1]);
    QEventLoop loop;
    QSocketNotifier ended(done[0], QSocketNotifier::Read);
    QObject::connect(&ended, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
    ::close(done[0]);
    EXPECT_EQ(exitStatusOf(client), 0) << "1: answered; 2: could not connect";
    EXPECT_EQ(asked.count(), 0);

    // The game's own user is still heard.
    EXPECT_TRUE(aSecondStartIsTold());
    EXPECT_EQ(asked.count(), 1);
}
