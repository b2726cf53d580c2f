/*
 * Checks the kind of file on the open descriptor rather than on the path, so the file checked is
 * the one read, and reads by offset, without moving a shared file position.
 */
#include "library/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace library {

RegularFile::Opened RegularFile::open(const QByteArray &path)
{
    // O_NONBLOCK: opening a FIFO would wait for a writer; O_NOCTTY: a
    // terminal never becomes ours.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return {std::nullopt, errno == ENOENT || errno == ENOTDIR ? SkipReason::Vanished
                                                                  : SkipReason::Unreadable};
    struct stat status;
    // No RegularFile owns the descriptor yet, so each failure from here on closes it by hand.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return {std::nullopt, SkipReason::NotAFile};
    }
    // Reads of a regular file block only on the disk; the readers expect
    // them to.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        return {std::nullopt, SkipReason::Unreadable};
    }
    return {RegularFile(descriptor, std::int64_t(status.st_size)), SkipReason::Unreadable};
}

RegularFile::~RegularFile()
{
    // -1 marks an object moved from, whose descriptor another now owns.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::int64_t RegularFile::readAt(char *into, std::int64_t wanted, std::int64_t offset) const
{
    if (offset < 0)
        return 0;
    std::int64_t got = 0;
    while (got < wanted) {
        const ssize_t read =
            ::pread(m_descriptor, into + got, std::size_t(wanted - got), off_t(offset + got));
        if (read < 0 && errno == EINTR)
            continue;
        // End of file (0) and an error (-1) both end the loop; the caller sees just a smaller
        // count.
        if (read <= 0)
            break;
        got += read;
    }
    return got;
}

QByteArray RegularFile::procPath() const
{
    // Holds only while this object keeps the descriptor open, and only within this process.
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(m_descriptor);
}

} // namespace library
