/*
 * Builds up to four playlists from the ratings, play counts and dates a player kept for its songs.
 * Three are ranked: a key function returns a value for a song that belongs and nothing for one
 * that does not, and the ranking drops the latter. The fourth is gathered in one plain pass.
 * Playlists hold indices into the given songs, so they fit only that vector in that order.
 */
#include "library/importers/MadePlaylists.h"

#include "library/GroupPlaylists.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace library {

namespace {

// The songs for which `key` has a value, ordered by it from the greatest.
std::vector<std::size_t>
greatestFirst(const std::vector<PlayerSong> &songs,
              const std::function<std::optional<std::int64_t>(const PlayerSong &)> &key)
{
    std::vector<std::pair<std::int64_t, std::size_t>> ranked;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        if (const std::optional<std::int64_t> value = key(songs[i]))
            ranked.emplace_back(*value, i);
    }
    // Stable, so equal values stay in the order of their indices: ratings 80, 100, 80 at 0, 1, 2
    // give 1, 0, 2.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<std::size_t> indices;
    indices.reserve(ranked.size());
    for (const auto &[value, index] : ranked)
        indices.push_back(index);
    return indices;
}

} // namespace

std::vector<PlayerPlaylist> madePlaylists(const std::vector<PlayerSong> &songs, std::int64_t now)
{
    std::vector<PlayerPlaylist> made;
    const auto keep = [&](const char *name, const QByteArray &what,
                          std::vector<std::size_t> indices) {
        // A playlist that is too small is dropped here without a word to the caller.
        if (indices.size() >= smallestGroupPlaylist)
            made.push_back({QString::fromLatin1(name), "made:" + what, std::move(indices)});
    };
    keep("Top Rated", "top-rated", greatestFirst(songs, [](const PlayerSong &song) {
             return song.rating && *song.rating >= 80 ? song.rating : std::nullopt;
         }));
    std::vector<std::size_t> mostPlayed = greatestFirst(songs, [](const PlayerSong &song) {
        return song.playCount && *song.playCount > 0 ? song.playCount : std::nullopt;
    });
    // Cut after the ranking, so the songs lost are the least played; the check keeps resize from
    // padding a shorter list with index 0.
    if (mostPlayed.size() > mostPlayedSongs)
        mostPlayed.resize(mostPlayedSongs);
    keep("Most Played", "most-played", std::move(mostPlayed));
    keep("Recently Added", "recently-added", greatestFirst(songs, [now](const PlayerSong &song) {
             return song.dateAdded && *song.dateAdded >= now - recentlyAddedSeconds ? song.dateAdded
                                                                                    : std::nullopt;
         }));
    std::vector<std::size_t> neverPlayed;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        // An unknown play count is taken as 0, so a song the player never counted lands here too.
        if (songs[i].playCount.value_or(0) == 0)
            neverPlayed.push_back(i);
    }
    keep("Never Played", "never-played", std::move(neverPlayed));
    return made;
}

} // namespace library
