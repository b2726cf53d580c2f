#pragma once

#include <QString>

namespace platform {

// Where the library file lies and which music folder it names, so that a
// track whose path no longer exists can be looked for where the player
// copied the library and its music.
struct LibraryPlace
{
    QString libraryFile; // path of the library file that was read
    QString musicFolder; // the library's "Music Folder" URL, empty when absent
};

// The local file a track's "Location" URL names: the decoded path when a
// file exists there, else the first existing candidate of its Unicode forms
// and of the re-rooted paths below `place`. Empty when the URL names no
// local file or no candidate exists.
QString localPathForLocation(const QString &location, const LibraryPlace &place = {});

// The path a "Location" URL spells, decoded, whether or not a file is there;
// empty when it is not a file URL.
QString decodedPathForLocation(const QString &location);

} // namespace platform
