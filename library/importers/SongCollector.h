#pragma once

#include "library/importers/PlayerSongs.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <unordered_map>

namespace library {

// Takes the songs of another program's library into `contents` as the
// readers find them, once each, with the reason of every one left out.
class SongCollector
{
public:
    explicit SongCollector(PlayerLibraryContents &contents) : m_contents(contents) {}

    // Room for this many songs more, when they are known to come.
    void reserve(std::size_t songs)
    {
        m_contents.songs.reserve(m_contents.songs.size() + songs);
        m_byLocation.reserve(m_byLocation.size() + songs);
    }

    // Takes `song` at the program's `location`; its index in the songs, or
    // nothing when it is left out (counted).
    std::optional<std::size_t> add(PlayerSong song, QByteArrayView location);

    // add() in two steps, the first of which any thread may take: gives
    // `song` its location as a folder scan writes it (and the file's name
    // for a title, when it has none), or answers why it is left out ...
    static std::optional<LeftOutReason> prepare(PlayerSong &song, QByteArrayView location);
    // ... then takes it, once its location is known, unless a song of that
    // file came before.
    std::optional<std::size_t> addPrepared(PlayerSong song);
    void leaveOut(LeftOutReason reason) { m_contents.leftOut.add(reason); }

    // The index of the song taken at the program's `location`, for the
    // program's playlists.
    std::optional<std::size_t> find(QByteArrayView location) const;

private:
    PlayerLibraryContents &m_contents;
    std::unordered_map<QString, std::size_t> m_byLocation;
};

} // namespace library
