#pragma once

#include "library/importers/PlayerSongs.h"

#include <QString>

#include <cstdint>

namespace library {

// Reads Rhythmbox's library: the songs of `rhythmdb` (rhythmdb.xml) and
// the static and automatic playlists of the playlists.xml beside it, the
// automatic ones evaluated as of `now` (seconds since 1970). Radio
// stations, podcasts and the files Rhythmbox ignores are no songs; hidden
// songs are left out. A file damaged or cut short gives what stands before
// the fault, and the fault as a problem.
PlayerLibraryContents readRhythmboxLibrary(const QString &rhythmdb, std::int64_t now);

// The playlists.xml beside `rhythmdb`.
QString rhythmboxPlaylistsFile(const QString &rhythmdb);

} // namespace library
