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

WholeFileWriter::WholeFileWriter(const QString &path)
    : m_path(path), m_target(bytesOfFileName(path)), m_temporary(m_target + ".XXXXXX")
{
    int code = injectedFault(WriteStep::Create);
    if (!code) {
        std::lock_guard lock(temporaryCopies());
        removeStaleTemporaryFilesLocked(path);
        m_fd = ::mkstemp(m_temporary.data());
        code = m_fd < 0 ? errno : 0;
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX | LOCK_NB);
    }
    if (m_fd < 0) {
        fail(&m_error, QStringLiteral("creating a file in ") + QFileInfo(path).absolutePath(),
             code);
        return;
    }
    // The lock lives as long as any descriptor of the copy: this one keeps
    // it from the close of `m_fd`, whose answer matters, to the rename.
    m_lockFd = ::dup(m_fd);
    // The new copy keeps the old file's permissions (mkstemp makes 0600).
    struct stat old;
    if (::stat(m_target.constData(), &old) == 0)
        ::fchmod(m_fd, old.st_mode & 07777);
    else
        ::fchmod(m_fd, 0644);
}

WholeFileWriter::~WholeFileWriter()
{
    if (m_fd >= 0)
        abandon(QString(), 0);
}

bool WholeFileWriter::append(QByteArrayView bytes)
{
    if (m_fd < 0)
        return false;
    if (!m_writeStepAsked) {
        m_writeStepAsked = true;
        if (const int code = injectedFault(WriteStep::Write)) {
            writeAll(m_fd, bytes.data(), bytes.size() / 2);
            return abandon(QStringLiteral("writing"), code);
        }
    }
    if (const int code = writeAll(m_fd, bytes.data(), bytes.size()))
        return abandon(QStringLiteral("writing"), code);
    m_size += bytes.size();
    // The disk is set to work on what is written while the rest is made,
    // so that the sync waits for little more than the last of it.
    constexpr qsizetype writtenBeforeWriteBack = 1 << 20;
    m_notWrittenBack += bytes.size();
    if (m_notWrittenBack >= writtenBeforeWriteBack) {
        ::sync_file_range(m_fd, m_size - m_notWrittenBack, m_notWrittenBack, SYNC_FILE_RANGE_WRITE);
        m_notWrittenBack = 0;
    }
    return true;
}

bool WholeFileWriter::commit(QString *error)
{
    if (m_fd >= 0 && !m_writeStepAsked)
        append({});
    if (m_fd < 0)
        return failure(error);

    // A delayed allocation can still fail at the sync (or at the close).
    int code = injectedFault(WriteStep::Sync);
    if (code || ::fsync(m_fd) != 0) {
        abandon(QStringLiteral("writing"), code ? code : errno);
        return failure(error);
    }
    struct stat written;
    if (::fstat(m_fd, &written) != 0 || written.st_size != m_size) {
        abandon(QStringLiteral("writing"), ENOSPC);
        return failure(error);
    }

    code = injectedFault(WriteStep::Close);
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (code || closed != 0) {
        abandon(QStringLiteral("writing"), code ? code : errno);
        return failure(error);
    }

    code = injectedFault(WriteStep::Rename);
    if (code || ::rename(m_temporary.constData(), m_target.constData()) != 0) {
        abandon(QStringLiteral("replacing"), code ? code : errno);
        return failure(error);
    }
    unlock();

    // The rename itself reaches the disk with the folder; the file is whole
    // either way, so a failure here loses nothing.
    const QByteArray folder = bytesOfFileName(QFileInfo(m_path).absolutePath());
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

// Whatever failed, the old file stays and the partial copy goes; the first
// failure is the one told.
bool WholeFileWriter::abandon(const QString &what, int reason)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temporary.constData());
    unlock();
    if (m_error.isEmpty() && !what.isEmpty())
        fail(&m_error, what + QStringLiteral(" ") + m_path, reason);
    return false;
}

void WholeFileWriter::unlock()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

bool WholeFileWriter::failure(QString *error) const
{
    if (error)
        *error = m_error;
    return false;
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    WholeFileWriter writer(path);
    writer.append(bytes);
    return writer.commit(error);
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
