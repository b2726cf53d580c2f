#include "Source/startup/LockFileHolder.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock file is a few short lines; more is not one.
constexpr qsizetype kMostLockBytes = 4096;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The contents of the regular file at `path`, read without following a link
// or waiting on a FIFO; empty when it is none.
QByteArray readRegularFile(const QString &path)
{
    const int fd =
        ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray contents;
    struct stat info = {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        contents.resize(kMostLockBytes);
        ssize_t got = 0;
        do
            got = ::read(fd, contents.data(), size_t(contents.size()));
        while (got < 0 && errno == EINTR);
        contents.resize(got > 0 ? qsizetype(got) : 0);
    }
    ::close(fd);
    return contents;
}

// The program's file name, as /proc shows it: a program replaced on disk
// while it runs (an update) is "name (deleted)".
QByteArray programName(const QByteArray &procLink)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(procLink.constData(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    QByteArray path(target, qsizetype(length));
    if (path.endsWith(" (deleted)"))
        path.chop(10);
    return path.mid(path.lastIndexOf('/') + 1);
}

// Whether `pid` runs, as this user, the same program as this process.
bool isLiveGameOfThisUser(qint64 pid)
{
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    struct stat info = {};
    if (::stat(proc.constData(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    const QByteArray name = programName(proc + "/exe"); // none for a zombie: it holds nothing
    return !name.isEmpty() && name == programName("/proc/self/exe");
}

} // namespace

qint64 liveGameNamedBy(const QString &lockPath)
{
    const QByteArrayList lines = readRegularFile(lockPath).split('\n');
    if (lines.size() < 3)
        return 0;
    bool isNumber = false;
    const qint64 pid = lines.at(0).toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || pid > INT_MAX)
        return 0;
    if (QString::fromLocal8Bit(lines.at(2)) != QSysInfo::machineHostName())
        return 0;
    // Older writers leave out the machine's and the boot's ids; a process
    // id of another machine of that name, or of an earlier boot, is no one.
    if (lines.size() > 3 && !lines.at(3).isEmpty() && lines.at(3) != QSysInfo::machineUniqueId())
        return 0;
    if (lines.size() > 4 && !lines.at(4).isEmpty() && lines.at(4) != QSysInfo::bootUniqueId())
        return 0;
    return isLiveGameOfThisUser(pid) ? pid : 0;
}

bool isOddLockEntry(const QString &lockPath)
{
    struct stat info = {};
    return ::lstat(encoded(lockPath).constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool removeStaleLock(const QString &lockPath)
{
    const QByteArray path = encoded(lockPath);
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISDIR(info.st_mode)) {
        // Not a link: removeRecursively removes links inside, never their targets.
        QDir(lockPath).removeRecursively();
    } else if (S_ISREG(info.st_mode)) {
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat opened = {};
            // The same file as judged, and no live QLockFile holds it.
            const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev &&
                              opened.st_ino == info.st_ino;
            const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (same && !held)
                ::unlink(path.constData());
            ::close(fd);
        } else {
            ::unlink(path.constData()); // unreadable, so it names no one
        }
    } else {
        ::unlink(path.constData());
    }
    return ::lstat(path.constData(), &info) != 0 && errno == ENOENT;
}
