#pragma once

#include "library/importers/PlayerLibrary.h"
#include "library/importers/PlayerSongs.h"

#include <QString>

#include <optional>

class ReadOnlyDatabase;

namespace library {

// Whose database `database` is, by its tables, else by the name of its
// file `file`; nothing when neither tells.
std::optional<Player> playerOfDatabase(const ReadOnlyDatabase &database, const QString &file);

// Reads the library of `player` (Strawberry, Clementine or Elisa) from its
// database `file`, which is never written nor locked (ReadOnlyDatabase).
// Columns are found by name, so a schema older or newer than those known
// still gives the songs it can; songs the program marks unavailable and
// the tracks of cue sheets are left out. Strawberry's and Clementine's
// playlists come with their songs; Elisa keeps its playlists in files.
PlayerLibraryContents readDatabaseLibrary(Player player, const QString &file);

} // namespace library
