#include "platform/WholeFileWrite.h"

#include "platform/FileNames.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::function<int(WriteStep)> &writeFault()
{
    static std::function<int(WriteStep)> fault;
    return fault;
}

int injectedFault(WriteStep step)
{
    const std::function<int(WriteStep)> &fault = writeFault();
    return fault ? fault(step) : 0;
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool fail(QString *error, const QString &what, int code)
{
    if (error)
        *error = what + QStringLiteral(": ") + systemReason(code);
    return false;
}

// Writes all of `bytes`, going on after short writes and interruptions.
int writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        data += written;
        size -= written;
    }
    return 0;
}

// A write holds an exclusive flock on its temporary copy from its creation
// until the rename has given the copy its real name, so that the clean-up
// of another write of the same file, in this process or another, never
// takes a live copy for a dead one. Within this process this mutex also
// covers the moment between mkstemp and the lock.
std::mutex &temporaryCopies()
{
    static std::mutex mutex;
    return mutex;
}

// `name` is `prefix` and six of mkstemp's letters and digits.
bool isTemporaryName(const char *name, const QByteArray &prefix)
{
    const std::size_t length = std::strlen(name);
    if (length != std::size_t(prefix.size()) + 6 ||
        std::memcmp(name, prefix.constData(), std::size_t(prefix.size())) != 0)
        return false;
    return std::all_of(name + prefix.size(), name + length, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

void removeStaleTemporaryFilesLocked(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray prefix = bytesOfFileName(info.fileName()) + '.';
    DIR *folder = ::opendir(bytesOfFileName(info.absolutePath()).constData());
    if (!folder)
        return;
    const int folderFd = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        // Not followed, not waited on: a link or a FIFO is no copy of ours.
        const int fd = ::openat(folderFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        struct stat named;
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}

} // namespace

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray target = bytesOfFileName(path);
    QByteArray temporary = target + ".XXXXXX";

    int code = injectedFault(WriteStep::Create);
    int fd = -1;
    if (!code) {
        std::lock_guard lock(temporaryCopies());
        removeStaleTemporaryFilesLocked(path);
        fd = ::mkstemp(temporary.data());
        code = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::flock(fd, LOCK_EX | LOCK_NB);
    }
    if (fd < 0)
        return fail(error, QStringLiteral("creating a file in ") + QFileInfo(path).absolutePath(),
                    code);
    // The lock lives as long as any descriptor of the copy: this one keeps
    // it from the close of `fd`, whose answer matters, to the rename.
    const int lockFd = ::dup(fd);
    const auto unlock = [&] {
        if (lockFd >= 0)
            ::close(lockFd);
    };
    // Whatever fails from here, the old file stays and the partial copy goes.
    const auto abandon = [&](const QString &what, int reason) {
        ::close(fd);
        ::unlink(temporary.constData());
        unlock();
        return fail(error, what + QStringLiteral(" ") + path, reason);
    };

    // The new copy keeps the old file's permissions (mkstemp makes 0600).
    struct stat old;
    if (::stat(target.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else
        ::fchmod(fd, 0644);

    code = injectedFault(WriteStep::Write);
    if (code) {
        writeAll(fd, bytes.constData(), bytes.size() / 2);
        return abandon(QStringLiteral("writing"), code);
    }
    if ((code = writeAll(fd, bytes.constData(), bytes.size())) != 0)
        return abandon(QStringLiteral("writing"), code);

    // A delayed allocation can still fail at the sync (or at the close).
    code = injectedFault(WriteStep::Sync);
    if (code || ::fsync(fd) != 0)
        return abandon(QStringLiteral("writing"), code ? code : errno);
    struct stat written;
    if (::fstat(fd, &written) != 0 || written.st_size != bytes.size())
        return abandon(QStringLiteral("writing"), ENOSPC);

    code = injectedFault(WriteStep::Close);
    if (code) {
        ::close(fd);
        ::unlink(temporary.constData());
        unlock();
        return fail(error, QStringLiteral("writing ") + path, code);
    }
    if (::close(fd) != 0) {
        const int reason = errno;
        ::unlink(temporary.constData());
        unlock();
        return fail(error, QStringLiteral("writing ") + path, reason);
    }

    code = injectedFault(WriteStep::Rename);
    if (code || ::rename(temporary.constData(), target.constData()) != 0) {
        const int reason = code ? code : errno;
        ::unlink(temporary.constData());
        unlock();
        return fail(error, QStringLiteral("replacing ") + path, reason);
    }
    unlock();

    // The rename itself reaches the disk with the folder; the file is whole
    // either way, so a failure here loses nothing.
    const QByteArray folder = bytesOfFileName(QFileInfo(path).absolutePath());
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

void removeStaleTemporaryFiles(const QString &path)
{
    std::lock_guard lock(temporaryCopies());
    removeStaleTemporaryFilesLocked(path);
}

void setWriteFaultForTesting(std::function<int(WriteStep)> fault)
{
    writeFault() = std::move(fault);
}

} // namespace platform
