#pragma once

#include "Source/Playlist.h"

#include "platform/TrackLocation.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

// Finds the player's iTunes library file, reads it and turns it into the
// game's playlists. A library that cannot be found or read ends the program
// after an alert: the game has nothing to ask without it.
class MusicLibraryLoader
{
    // The texts keep the controller's translation context, where they were
    // first written and translated.
    Q_DECLARE_TR_FUNCTIONS(AppController)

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

    // The library file to read: the stored path when a file is there, else
    // ~/Music/iTunes, else ~/Documents/iTunes, else the one the player picks
    // in the open panel. A cancelled panel answers the Documents path, where
    // no file exists.
    static QString findLibraryFile();

    // Finds and reads the library and stores its path for the next run. On
    // failure it shows the alert and ends the program (platform::terminate).
    static Library load();
};
