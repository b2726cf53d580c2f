#pragma once

#include "library/LibraryWriter.h"
#include "library/TagReading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace library {

// Why a song another program knows does not come across.
enum class LeftOutReason
{
    Hidden,      // the program hides it
    Unavailable, // the program marks its file as gone
    NotAFile,    // its location is no local file (a stream, a share, a disc)
    PartOfFile,  // one of several songs in one file (a cue sheet's track)
    Duplicate,   // a second song of a file already taken
    Unreadable,  // a row or entry without a location, or damaged
};

inline constexpr std::size_t leftOutReasonCount = std::size_t(LeftOutReason::Unreadable) + 1;

// "hidden", "unavailable", "not a file", "part of a file", "duplicate",
// "unreadable".
std::string_view textOf(LeftOutReason reason);

class LeftOutCounts
{
public:
    void add(LeftOutReason reason, std::size_t count = 1)
    {
        m_counts[std::size_t(reason)] += count;
    }
    std::size_t operator[](LeftOutReason reason) const { return m_counts[std::size_t(reason)]; }
    std::size_t total() const;

private:
    std::array<std::size_t, leftOutReasonCount> m_counts{};
};

// One song as another program knows it, in the terms of our library.
struct PlayerSong
{
    QString location; // a file URL as a folder scan writes it (locationOfPath)
    TrackTags tags;   // an empty title is given the file's name on writing
    FileStamp file;   // as the program last saw the file; 0 when it does not say
    std::optional<std::int64_t> dateAdded; // seconds since 1970, UTC
    std::optional<std::int64_t> playCount;
    std::optional<std::int64_t> rating; // 0 to 100, 20 a star
};

struct PlayerPlaylist
{
    QString name;
    // What the playlist is in its program, whatever it is called now: its
    // persistent id, and so its Playlist ID, is made from it.
    QByteArray identity;
    std::vector<std::size_t> songs; // indices into PlayerLibraryContents::songs, in order
};

// What was read of another program's library.
struct PlayerLibraryContents
{
    std::vector<PlayerSong> songs;
    std::vector<PlayerPlaylist> playlists;
    LeftOutCounts leftOut;
    // What could not be read, each a sentence for the player ("rhythmdb.xml,
    // line 1204, column 9: ..."); the rest was read.
    QStringList problems;
    // Set when nothing at all could be read (no such file, not the
    // program's format, a database of no schema we know).
    QString error;
};

} // namespace library
