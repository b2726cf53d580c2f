/*
 * Keeps measurements in a hash from absolute path to size, modification time and result, and
 * copies that hash to and from one file. The file is a header and records followed by a four-byte
 * checksum, and load() replaces the hash only after all of it has been accepted. That replacement
 * drops what insert() added earlier, so load() belongs before the first insert(). insert() marks
 * the cache dirty and a successful save() clears the mark.
 */
#include "media/LoudnessCache.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace media {
namespace {

constexpr quint32 kMagic = 0x544C4443; // "TLDC"
constexpr quint32 kVersion = 1;
// A file claiming more is damaged; the cache of a huge library stays far below.
constexpr quint32 kMostEntries = 10'000'000;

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
    // Set before reading, so a missing or rejected file is not tried again.
    m_loaded = true;
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // The checksum over everything before it tells a whole file from a
    // damaged or truncated one.
    if (bytes.size() < 4)
        return;
    const QByteArray body = bytes.left(bytes.size() - 4);
    QDataStream tail(bytes.right(4));
    quint32 checksum = 0;
    tail >> checksum;
    // qChecksum gives 16 bits, which save() widens to the four bytes read here.
    if (checksum != qChecksum(QByteArrayView(body)))
        return;
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    // The count is checked before reserve(), so a wrong one cannot ask for a huge allocation.
    if (magic != kMagic || version != kVersion || count > kMostEntries)
        return;
    QHash<QString, Stored> entries;
    entries.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        QString path;
        qint64 size = 0;
        qint64 modified = 0;
        Entry entry;
        in >> path >> size >> modified >> entry.lufs >> entry.peak;
        if (in.status() != QDataStream::Ok || !plausible(entry))
            return;
        entries.insert(path, Stored{size, modified, entry});
    }
    // Bytes left over mean the count and the records disagree, so nothing is taken.
    if (!in.atEnd())
        return;
    m_entries = std::move(entries);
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
    m_entries.insert(key.path, Stored{key.size, key.modified, entry});
    m_dirty = true;
}

bool LoudnessCache::save()
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        // Field order, integer widths and stream version must match load(); a change to any of
        // them needs a new kVersion.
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
    // Written beside and renamed over: a crash mid-write leaves the old file.
    QSaveFile file(m_file);
    // Without commit() the old file stays, and m_dirty keeps its value so that a caller can try
    // again.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() ||
        file.write(tail) != tail.size() || !file.commit())
        return false;
    m_dirty = false;
    return true;
}

} // namespace media
