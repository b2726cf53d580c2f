#pragma once

#include <QByteArray>

#include <array>
#include <cstddef>
#include <string_view>

namespace library {

// Why a file met in a music folder gives no song.
enum class SkipReason
{
    Hidden,      // its name starts with a dot: "._Song.mp3" is a copier's leftover
    NotAudio,    // by its extension neither audio nor a playlist file
    Empty,       // no byte in it
    BrokenLink,  // a symbolic link to nothing
    Vanished,    // gone between being found and being looked at or read
    Unreadable,  // it cannot be opened: no permission, a path too long, a disk fault
    Unsupported, // a format TagLib does not read (AudioFormats)
    NoAudio,     // TagLib finds no audio stream in it: broken, or no audio at all
    // Unchanged since an earlier scan skipped it, so not read again; the
    // library file keeps no reason.
    SkippedBefore,
};

inline constexpr std::size_t skipReasonCount = std::size_t(SkipReason::SkippedBefore) + 1;

// "hidden", "not audio", "empty", "broken link", "vanished", "unreadable",
// "unsupported", "no audio", "skipped before".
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
