#pragma once

#include "library/SkipReason.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace library {

// A regular file opened for reading, closed when it goes. What the walk
// found may have been swapped for a FIFO or a device since: a blocking open
// or read of one of those would hang its reader for ever, so the file is
// opened without blocking and kept only when it is still a regular file.
// Whoever reads it then reads through this one descriptor.
class RegularFile
{
public:
    struct Opened;
    // The file at `path` (the system's bytes), or why there is none:
    // Vanished, Unreadable or NotAFile.
    static Opened open(const QByteArray &path);

    RegularFile(RegularFile &&other) noexcept
        : m_descriptor(other.m_descriptor), m_size(other.m_size)
    {
        other.m_descriptor = -1;
    }
    RegularFile &operator=(RegularFile &&) = delete;
    RegularFile(const RegularFile &) = delete;
    ~RegularFile();

    int descriptor() const { return m_descriptor; }
    std::int64_t size() const { return m_size; }
    // Up to `wanted` bytes from `offset` into `into`, through interruptions
    // and short reads; fewer only at a read error or where the file ends.
    std::int64_t readAt(char *into, std::int64_t wanted, std::int64_t offset) const;
    // A name by which others (a reader that takes only a path) open the
    // same file again, whatever has become of its path meanwhile.
    QByteArray procPath() const;

private:
    RegularFile(int descriptor, std::int64_t size) : m_descriptor(descriptor), m_size(size) {}

    int m_descriptor;
    std::int64_t m_size;
};

struct RegularFile::Opened
{
    std::optional<RegularFile> file;
    SkipReason reason = SkipReason::Unreadable; // when there is no file
};

} // namespace library
