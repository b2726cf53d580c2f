#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace media {

// Earlier measurements, one small file keyed by the track's path, size and
// modification time: a file that changed is measured again. The file is
// rewritten atomically; one that cannot be read as a whole (damaged,
// truncated, of another version) is discarded and starts empty.
//
// The cache holds at most kMostEntries entries of kMostStoredBytes
// together; a new track beyond that is measured every time. So the file
// it reads is bounded too: anything larger, and anything that is no
// regular file (a FIFO, a device, a link to one), is not read at all and
// the cache starts empty.
// Not thread-safe: the loudness service guards it.
class LoudnessCache
{
public:
    struct Key
    {
        QString path;
        std::int64_t size = 0;
        std::int64_t modified = 0; // ms since the epoch
    };
    struct Entry
    {
        double lufs = 0;
        double peak = 0;
    };

    static constexpr int kMostEntries = 1'000'000;
    static constexpr std::int64_t kMostStoredBytes = 128 << 20;

    explicit LoudnessCache(QString file);

    // The key of the file as it is now; nullopt when it does not exist.
    static std::optional<Key> keyOf(const QString &path);

    // Reads the file, once; later calls do nothing.
    void load();
    std::optional<Entry> find(const Key &key) const;
    bool isDirty() const { return m_dirty; }
    // Ignored when the cache is full and `key` is not in it yet.
    void insert(const Key &key, const Entry &entry);
    // False when the file could not be written (the entries stay).
    bool save();
    int size() const { return int(m_entries.size()); }
    const QString &file() const { return m_file; }

private:
    struct Stored
    {
        std::int64_t size;
        std::int64_t modified;
        Entry entry;
    };
    QString m_file;
    QHash<QString, Stored> m_entries;
    std::int64_t m_storedBytes = 0; // of m_entries, as the file holds them
    bool m_loaded = false;
    bool m_dirty = false;
};

} // namespace media
