#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace library {

// The other music programs whose libraries Tonrix takes over.
enum class Player
{
    Rhythmbox,
    Strawberry,
    Clementine,
    Elisa
};

// "Rhythmbox", "Strawberry", "Clementine", "Elisa": the program's own name.
QString nameOf(Player player);

// A library file of another program.
struct PlayerLibrary
{
    Player player;
    QString file; // rhythmdb.xml, or the program's database
    friend bool operator==(const PlayerLibrary &, const PlayerLibrary &) = default;
};

// Where each program keeps its library (XDG_DATA_HOME, XDG_CONFIG_HOME),
// for those that have one there, in the order above.
std::vector<PlayerLibrary> installedPlayerLibraries();

// What kind of file `file` is, from its first bytes.
enum class PlayerFileKind
{
    None,       // no file of another program's
    Rhythmbox,  // rhythmdb.xml, or the playlists.xml beside it
    SqliteFile, // a database: its tables tell whose it is
};
PlayerFileKind playerFileKindOf(const QString &file);

// Whether `file` is a library another program keeps, to be imported rather
// than read as an iTunes library.
inline bool isPlayerLibraryFile(const QString &file)
{
    return playerFileKindOf(file) != PlayerFileKind::None;
}

// The program whose library `file` is: Rhythmbox's by its XML, a database
// by its tables (the name of the file when they are of no schema we know).
// Nothing when it is no program's library.
std::optional<PlayerLibrary> playerLibraryAt(const QString &file);

// The library file kept for the other program's library `file`, in the
// per-user data folder: one per library, named after its program.
QString libraryFileForPlayerLibrary(const QString &file);

} // namespace library
