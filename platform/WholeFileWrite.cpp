#include "platform/WholeFileWrite.h"

#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray target = bytesOfFileName(path);
    QByteArray temporary = target + ".XXXXXX";

    int code = injectedFault(WriteStep::Create);
    const int fd = code ? -1 : ::mkstemp(temporary.data());
    if (fd < 0)
        return fail(error, QStringLiteral("creating a file in ") + QFileInfo(path).absolutePath(),
                    code ? code : errno);
    // Whatever fails from here, the old file stays and the partial copy goes.
    const auto abandon = [&](const QString &what, int reason) {
        ::close(fd);
        ::unlink(temporary.constData());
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
        return fail(error, QStringLiteral("writing ") + path, code);
    }
    if (::close(fd) != 0) {
        const int reason = errno;
        ::unlink(temporary.constData());
        return fail(error, QStringLiteral("writing ") + path, reason);
    }

    code = injectedFault(WriteStep::Rename);
    if (code || ::rename(temporary.constData(), target.constData()) != 0) {
        const int reason = code ? code : errno;
        ::unlink(temporary.constData());
        return fail(error, QStringLiteral("replacing ") + path, reason);
    }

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
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + u'.';
    for (const QString &name : folder.entryList({prefix + QStringLiteral("??????")},
                                                QDir::Files | QDir::Hidden | QDir::System)) {
        // mkstemp's six characters are letters and digits; anything else
        // (".damaged" has seven) is no leftover of ours.
        const QStringView suffix = QStringView(name).mid(prefix.size());
        if (std::all_of(suffix.begin(), suffix.end(),
                        [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); }))
            QFile::remove(folder.filePath(name));
    }
}

void setWriteFaultForTesting(std::function<int(WriteStep)> fault)
{
    writeFault() = std::move(fault);
}

} // namespace platform
