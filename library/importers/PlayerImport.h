#pragma once

#include "library/importers/PlayerLibrary.h"
#include "library/importers/PlayerSongs.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace library {

struct ImportCounts
{
    std::size_t tracks = 0;    // songs in the library
    std::size_t playlists = 0; // the program's and those made, not the library's own
    LeftOutCounts leftOut;     // songs of the program's not taken, by reason
    double seconds = 0;
};

enum class ImportOutcome
{
    Written, // the library file was written
    Current, // the earlier import still holds the program's library as it is: left as it was
    Failed   // nothing could be read, or the library could not be written; `error` says why
};

struct ImportResult
{
    ImportOutcome outcome = ImportOutcome::Failed;
    std::optional<Player> player; // whose library it is, when known
    QString source;               // the program's file read (rhythmdb.xml, the database)
    QString libraryFile;          // where the library was written
    QString error;                // for the player, when it failed
    QStringList problems;         // what could not be read; the rest was
    ImportCounts counts;

    bool ok() const { return outcome != ImportOutcome::Failed; }
    bool written() const { return outcome == ImportOutcome::Written; }
};

// The importer's version, kept in every library it writes: a library of
// another version is imported again.
inline constexpr std::int64_t playerImportVersion = 2;

// Converts another program's library `file` (as playerLibraryAt knows it)
// into an iTunes-format library at `libraryFile`, through LibraryWriter:
// its songs as tracks, its playlists, then those made from its ratings,
// play counts and dates (madePlaylists), as of `now` (seconds since 1970;
// the present when not given). The program's files are only read. An
// earlier import's track and playlist ids are kept; when the program's
// files have the size and time they had then, and the import is less than
// a day old (playlists of "recently" change by the day), the earlier file
// is left as it is. Call it off the GUI thread.
ImportResult importPlayerLibrary(const QString &file, const QString &libraryFile,
                                 std::optional<std::int64_t> now = std::nullopt);

// What the import of `file` would take, read but written nowhere: for
// the welcome page's offer. Its error when nothing can be read.
struct PlayerLibraryCount
{
    std::size_t songs = 0;
    QString error;
};
PlayerLibraryCount countPlayerLibrarySongs(const QString &file);

} // namespace library
