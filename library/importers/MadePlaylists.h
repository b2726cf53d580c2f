#pragma once

#include "library/importers/PlayerSongs.h"

#include <cstdint>
#include <vector>

namespace library {

// How many of the most played songs "Most Played" holds.
inline constexpr std::size_t mostPlayedSongs = 100;
// How far back "Recently Added" looks.
inline constexpr std::int64_t recentlyAddedSeconds = 90 * 24 * 3600;

// Playlists made from what the other program knows of its songs, each only
// with smallestGroupPlaylist songs or more:
//   "Top Rated"       4 stars and up, the best first
//   "Most Played"     the mostPlayedSongs played most, the most first
//   "Recently Added"  added in the last 90 days before `now`, the newest first
//   "Never Played"    in the library's order
// Songs of equal standing keep the library's order.
std::vector<PlayerPlaylist> madePlaylists(const std::vector<PlayerSong> &songs, std::int64_t now);

} // namespace library
