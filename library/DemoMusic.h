#pragma once

#include <QString>

#include <atomic>

namespace library {

// Makes the demo music into `folder`: 24 original tunes, synthesised here
// and tagged (title, artist, album, composer, genre, year, track number)
// as WAV files in Artist/Album folders, so an installed game needs no other
// program to offer a library. The same call always gives the same music.
// Songs already there are left as they are. `made` counts the songs done,
// of `total`. Answers an error text, empty when every song is there.
QString makeDemoMusic(const QString &folder, std::atomic<int> *made = nullptr,
                      std::atomic<int> *total = nullptr);

// How many songs makeDemoMusic makes.
int demoSongCount();

// The one place of the demo music, in the per-user data folder: the game's
// "Play the Demo Library" and the launcher make it there, so it is scanned
// into one library (library::libraryFileForFolder) with one set of
// playlist ids, and the demo keeps one hall of fame.
QString demoMusicFolder();

} // namespace library
