/*
 * Walks the tree of MP4 boxes from the start of the file, going down only through the containers
 * that lead to 'stsd', and checks the sample entries found there. The first protected entry ends
 * the whole search with true. A malformed box ends the walk of its level and an unreadable table
 * counts as unprotected, so false means only that no protection was found. The functions share one
 * QFile and seek before they read a box or table, so a nested search may leave the file position
 * anywhere.
 */
#include "media/ProtectedContent.h"

#include <QFile>

#include <array>
#include <cstdint>
#include <cstring>

namespace media {
namespace {

// Depth 0 is the file itself, and 'stsd' normally sits at depth 5, inside moov, trak, mdia, minf
// and stbl. The limit bounds the recursion when containers nest in each other.
constexpr int kMaxDepth = 8;
// The table is read into memory whole, so this bounds what a size field can make the program
// allocate.
constexpr qint64 kMaxSampleDescription = 1 << 20;

// Offsets count from the start of the file; `end` is one past the box, where its next sibling
// begins.
struct Box
{
    char type[4]{};
    qint64 payloadStart = 0;
    qint64 end = 0;
};

std::uint32_t readBig32(const unsigned char *bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

// Reads the box header at `offset`; false when it does not fit in `limit`.
bool readBox(QFile &file, qint64 offset, qint64 limit, Box &box)
{
    unsigned char header[16];
    if (offset + 8 > limit || !file.seek(offset) ||
        file.read(reinterpret_cast<char *>(header), 8) != 8)
        return false;
    std::uint64_t size = readBig32(header);
    std::memcpy(box.type, header + 4, 4);
    qint64 headerSize = 8;
    // Size 1 means that a 64-bit size follows the type; size 0 means that the box runs to the end
    // of the enclosing range.
    if (size == 1) {
        if (file.read(reinterpret_cast<char *>(header + 8), 8) != 8)
            return false;
        size = (std::uint64_t(readBig32(header + 8)) << 32) | readBig32(header + 12);
        headerSize = 16;
    } else if (size == 0) {
        size = std::uint64_t(limit - offset);
    }
    // Comparing with the room left avoids overflow from a huge 64-bit size. The lower bound makes
    // `end` lie beyond `offset`, so a walk over siblings always advances.
    if (size < std::uint64_t(headerSize) || size > std::uint64_t(limit - offset))
        return false;
    box.payloadStart = offset + headerSize;
    box.end = offset + qint64(size);
    return true;
}

bool isType(const Box &box, const char *type)
{
    return std::memcmp(box.type, type, 4) == 0;
}

// A sample entry is protected when its four-character code says so, or when
// it holds a 'sinf' box that names a scheme. The entry's child boxes start at
// different offsets by sound description version, so the entry is searched
// for a well-formed 'sinf' box rather than parsed field by field.
bool isProtectedSampleEntry(const QByteArray &entry)
{
    if (entry.size() < 8)
        return false;
    const char *type = entry.constData() + 4;
    for (const char *protectedType : {"drms", "drmi", "drma", "enca", "encv"}) {
        if (std::memcmp(type, protectedType, 4) == 0)
            return true;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(entry.constData());
    for (qsizetype at = 8; at + 8 <= entry.size(); ++at) {
        if (std::memcmp(bytes + at + 4, "sinf", 4) != 0)
            continue;
        const std::uint32_t size = readBig32(bytes + at);
        // The four letters can turn up by chance in other fields; a size that does not fit the
        // entry rules such a match out.
        if (size < 8 || at + qsizetype(size) > entry.size())
            continue;
        const QByteArray sinf = entry.mid(at + 8, size - 8);
        if (sinf.contains("schm"))
            return true;
    }
    return false;
}

bool sampleDescriptionIsProtected(QFile &file, const Box &stsd)
{
    // Full box: version and flags, then the entry count.
    const qint64 length = stsd.end - stsd.payloadStart;
    if (length < 8 || length > kMaxSampleDescription || !file.seek(stsd.payloadStart))
        return false;
    const QByteArray payload = file.read(length);
    if (payload.size() != length)
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(payload.constData());
    const std::uint32_t count = readBig32(bytes + 4);
    qsizetype at = 8;
    // The count comes from the file, so the bytes really present bound the loop as well.
    for (std::uint32_t i = 0; i < count && at + 8 <= payload.size(); ++i) {
        const std::uint32_t size = readBig32(bytes + at);
        if (size < 8 || at + qsizetype(size) > payload.size())
            break;
        if (isProtectedSampleEntry(payload.mid(at, size)))
            return true;
        at += size;
    }
    return false;
}

bool containerIsProtected(QFile &file, qint64 start, qint64 end, int depth)
{
    if (depth > kMaxDepth)
        return false;
    Box box;
    // Fewer than 8 bytes left makes readBox() fail, which is also how a well-formed level ends.
    for (qint64 offset = start; readBox(file, offset, end, box); offset = box.end) {
        if (isType(box, "stsd")) {
            if (sampleDescriptionIsProtected(file, box))
                return true;
        } else if (isType(box, "moov") || isType(box, "trak") || isType(box, "mdia") ||
                   isType(box, "minf") || isType(box, "stbl")) {
            if (containerIsProtected(file, box.payloadStart, box.end, depth + 1))
                return true;
        }
    }
    return false;
}

} // namespace

bool isProtectedMp4(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return containerIsProtected(file, 0, file.size(), 0);
}

} // namespace media
