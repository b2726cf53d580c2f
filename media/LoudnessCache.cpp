#include "media/LoudnessCache.h"

#include "platform/FileNames.h"
#include "platform/WholeFileWrite.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {
namespace {

constexpr quint32 kMagic = 0x544C4443; // "TLDC"
constexpr quint32 kVersion = 1;
// Magic, version and count before the entries; a checksum after them.
constexpr qint64 kHeaderBytes = 12;
constexpr qint64 kChecksumBytes = 4;
constexpr qint64 kMostFileBytes = kHeaderBytes + LoudnessCache::kMostStoredBytes + kChecksumBytes;

// An entry as QDataStream writes it: the path's length and UTF-16 units,
// then size, modification time, loudness and peak.
std::int64_t storedBytes(const QString &path)
{
    return 4 + 2 * std::int64_t(path.size()) + 4 * 8;
}
constexpr std::int64_t kSmallestEntryBytes = 4 + 4 * 8;

// The bytes of the regular file at `path`, when it is one of at most
// `most` bytes. Opened without blocking, so that a FIFO put there never
// holds up the thread (and with it the game's quitting), and looked at
// through that same descriptor, so that nothing swapped in after the look
// is read.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 most)
{
    const int fd = ::open(platform::bytesOfFileName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > most) {
        ::close(fd);
        return std::nullopt;
    }
    // What grew since the look is left out: the checksum then fails.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += got;
    }
    ::close(fd);
    bytes.truncate(done);
    return bytes;
}

// Applied on both insert and load: a value that load() would refuse, NaN included, never reaches
// the file, where one bad record costs all the others.
bool plausible(const LoudnessCache::Entry &entry)
{
    return std::isfinite(entry.lufs) && entry.lufs > -100 && entry.lufs < 20 &&
           std::isfinite(entry.peak) && entry.peak >= 0 && entry.peak < 100;
}

} // namespace

LoudnessCache::LoudnessCache(QString file) : m_file(std::move(file)) {}

std::optional<LoudnessCache::Key> LoudnessCache::keyOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return Key{info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch()};
}

void LoudnessCache::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const std::optional<QByteArray> read = readRegularFile(m_file, kMostFileBytes);
    if (!read)
        return;
    const QByteArray &bytes = *read;
    // The checksum over everything before it tells a whole file from a
    // damaged or truncated one.
    if (bytes.size() < kHeaderBytes + kChecksumBytes)
        return;
    const QByteArray body = bytes.left(bytes.size() - 4);
    QDataStream tail(bytes.right(4));
    quint32 checksum = 0;
    tail >> checksum;
    if (checksum != qChecksum(QByteArrayView(body)))
        return;
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    if (magic != kMagic || version != kVersion || count > quint32(kMostEntries) ||
        count > (body.size() - kHeaderBytes) / kSmallestEntryBytes)
        return;
    QHash<QString, Stored> entries;
    entries.reserve(qsizetype(count));
    std::int64_t stored = 0;
    for (quint32 i = 0; i < count; ++i) {
        QString path;
        qint64 size = 0;
        qint64 modified = 0;
        Entry entry;
        in >> path >> size >> modified >> entry.lufs >> entry.peak;
        if (in.status() != QDataStream::Ok || !plausible(entry))
            return;
        if (!entries.contains(path))
            stored += storedBytes(path);
        entries.insert(path, Stored{size, modified, entry});
    }
    if (!in.atEnd() || stored > kMostStoredBytes)
        return;
    m_entries = std::move(entries);
    m_storedBytes = stored;
}

std::optional<LoudnessCache::Entry> LoudnessCache::find(const Key &key) const
{
    const auto found = m_entries.constFind(key.path);
    // A changed file misses here; its old entry stays until insert() overwrites it under the same
    // path.
    if (found == m_entries.cend() || found->size != key.size || found->modified != key.modified)
        return std::nullopt;
    return found->entry;
}

void LoudnessCache::insert(const Key &key, const Entry &entry)
{
    if (!plausible(entry))
        return;
    if (!m_entries.contains(key.path)) {
        const std::int64_t bytes = storedBytes(key.path);
        if (m_entries.size() >= kMostEntries || m_storedBytes + bytes > kMostStoredBytes)
            return;
        m_storedBytes += bytes;
    }
    m_entries.insert(key.path, Stored{key.size, key.modified, entry});
    m_dirty = true;
}

bool LoudnessCache::save()
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << kMagic << kVersion << quint32(m_entries.size());
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            out << it.key() << qint64(it->size) << qint64(it->modified) << it->entry.lufs
                << it->entry.peak;
    }
    QByteArray tail;
    {
        QDataStream out(&tail, QIODevice::WriteOnly);
        out << quint32(qChecksum(QByteArrayView(body)));
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // Written beside and renamed over: a crash or a full disk mid-write
    // leaves the old file, and whatever was at the name (a FIFO, a link to
    // a device) is replaced, not written into.
    if (!platform::writeWholeFile(m_file, body + tail))
        return false;
    m_dirty = false;
    return true;
}

} // namespace media
