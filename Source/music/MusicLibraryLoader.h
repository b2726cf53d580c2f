#pragma once

#include "Source/music/Playlist.h"

#include "platform/TrackLocation.h"

#include <QCoreApplication>
#include <QString>

#include <optional>
#include <vector>

// Finds the player's iTunes library file, reads it and turns it into the
// game's playlists. A library that cannot be found or read ends the program
// after an alert: the game has nothing to ask without it.
class MusicLibraryLoader
{
    Q_DECLARE_TR_FUNCTIONS(MusicLibraryLoader)

public:
    struct Library
    {
        // The library's playlists in library order; they hold the library tree.
        std::vector<Playlist> playlists;
        // Where the library lies and the music folder it names.
        platform::LibraryPlace place;
        // Every track the playlists can name, as Track::index() numbers them.
        LibraryTracks tracks;
    };

    // Where the library comes from: the stored path when a file (an
    // iTunes library or another program's) or a music folder is there,
    // else ~/Music/iTunes, else ~/Documents/iTunes; empty when none has a
    // file, and the player is asked.
    static QString findLibrarySource();

    // The open panel for "Choose Library…": a library file, another music
    // program's library (rhythmdb.xml, its database) or a music folder;
    // empty when cancelled.
    static QString chooseLibrarySource();

    // The library file the game reads for `source`: the file itself, or the
    // one a music folder is scanned into, or another program's library is
    // imported into.
    static QString libraryFileOf(const QString &source);

    // Reads the library file at `path`; nothing when it cannot be read, with
    // the reason in `reason`.
    static std::optional<Library> read(const QString &path, QString *reason);

    // Reads the library file at `path` and stores `source` (the file, or the
    // music folder it was scanned from) for the next run. On failure it
    // shows the alert and ends the program (platform::terminate).
    static Library load(const QString &path, const QString &source);

    // Reads the library file at `path` that the player chose in place of
    // the library in hand, and stores `source` as load() does. One that
    // cannot be read is told in an alert, with the reason; the program
    // goes on.
    static std::optional<Library> loadChoice(const QString &path, const QString &source);
};
