/*
 * Turns the songs of another player's library into entries of a shared song list, one for each
 * file. A song's location is first brought into one common form, which is also the key of the map
 * from location to index. A key seen for the first time takes the next index in the list; a known
 * one is counted as a duplicate.
 */
#include "library/importers/SongCollector.h"

#include "library/FileLocations.h"
#include "library/importers/PlayerLocations.h"

#include <numeric>

namespace library {

std::string_view textOf(LeftOutReason reason)
{
    switch (reason) {
    case LeftOutReason::Hidden:
        return "hidden";
    case LeftOutReason::Unavailable:
        return "unavailable";
    case LeftOutReason::NotAFile:
        return "not a file";
    case LeftOutReason::PartOfFile:
        return "part of a file";
    case LeftOutReason::Duplicate:
        return "duplicate";
    case LeftOutReason::Unreadable:
        return "unreadable";
    }
    return {};
}

std::size_t LeftOutCounts::total() const
{
    // The start value sets the type of the sum: a plain 0 would add up in int.
    return std::accumulate(m_counts.begin(), m_counts.end(), std::size_t(0));
}

std::optional<LeftOutReason> SongCollector::prepare(PlayerSong &song, QByteArrayView location)
{
    const PlayerLocation where = playerLocationOf(location);
    if (where.kind != PlayerLocation::Kind::File)
        return where.kind == PlayerLocation::Kind::NotFile ? LeftOutReason::NotAFile
                                                           : LeftOutReason::Unreadable;
    song.location = locationOfPath(where.path);
    if (song.tags.title.trimmed().isEmpty())
        song.tags.title = displayName(baseNameOfPath(where.path));
    return std::nullopt;
}

std::optional<std::size_t> SongCollector::addPrepared(PlayerSong song)
{
    // The size is taken before the push below, so it is the index the song will have: 3 with three
    // songs held. An existing entry is left alone, so the first song of a file keeps its index.
    const auto [found, added] = m_byLocation.try_emplace(song.location, m_contents.songs.size());
    if (!added) {
        leaveOut(LeftOutReason::Duplicate);
        return std::nullopt;
    }
    m_contents.songs.push_back(std::move(song));
    return found->second;
}

std::optional<std::size_t> SongCollector::add(PlayerSong song, QByteArrayView location)
{
    if (const std::optional<LeftOutReason> why = prepare(song, location)) {
        leaveOut(*why);
        return std::nullopt;
    }
    return addPrepared(std::move(song));
}

std::optional<std::size_t> SongCollector::find(QByteArrayView location) const
{
    const PlayerLocation where = playerLocationOf(location);
    if (where.kind != PlayerLocation::Kind::File)
        return std::nullopt;
    // Must convert as prepare() does, or keys would not match.
    const auto found = m_byLocation.find(locationOfPath(where.path));
    if (found == m_byLocation.end())
        return std::nullopt;
    return found->second;
}

} // namespace library
