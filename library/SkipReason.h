#pragma once

#include <QByteArray>

#include <array>
#include <cstddef>
#include <string_view>

namespace library {

// Why a file met in a music folder gives no song, or a folder met is not
// entered.
enum class SkipReason
{
    Hidden,     // its name starts with a dot: "._Song.mp3" is a copier's leftover
    NotAudio,   // by its extension neither audio nor a playlist file
    Empty,      // no byte in it
    BrokenLink, // a symbolic link to nothing
    // Folders the walk does not enter, each named by the path that leads
    // there: the music folder itself or a folder that holds it, reached by
    // a link (the walk would go round the whole disk), and the system's
    // pseudo file systems (/proc, /sys, /dev), whose files are no music.
    EnclosingFolder,
    SystemFolder,
    Vanished,    // gone between being found and being looked at or read
    NotAFile,    // no longer a regular file when read: a FIFO or a device took its place
    Unreadable,  // it cannot be opened: no permission, a path too long, a disk fault
    Unsupported, // a format TagLib does not read, and the media backend is missing
    NoAudio,     // neither TagLib nor the media backend finds audio in it
    // Unchanged since an earlier scan skipped it, so not read again; the
    // library file keeps no reason.
    SkippedBefore,
};

inline constexpr std::size_t skipReasonCount = std::size_t(SkipReason::SkippedBefore) + 1;

// "hidden", "not audio", "empty", "broken link", "enclosing folder",
// "system folder", "vanished", "not a file", "unreadable", "unsupported",
// "no audio", "skipped before".
std::string_view textOf(SkipReason reason);

struct SkippedFile
{
    QByteArray path; // in the system's bytes
    SkipReason reason;
};

// How many files were skipped, for each reason.
class SkipCounts
{
public:
    void add(SkipReason reason) { ++m_counts[std::size_t(reason)]; }
    std::size_t operator[](SkipReason reason) const { return m_counts[std::size_t(reason)]; }
    std::size_t total() const;

private:
    std::array<std::size_t, skipReasonCount> m_counts{};
};

} // namespace library
