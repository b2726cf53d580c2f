#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Where the library file lies, which music folder it names and the names of
// the folders its kind of library keeps music in, so that a track whose path
// no longer exists can be looked for where the player copied the library and
// its music. What those names are is the game's knowledge, not this layer's.
struct LibraryPlace
{
    QString libraryFile; // path of the library file that was read
    QString musicFolder; // the library's music folder URL, empty when absent
    // Folders that hold a library's music: looked for beside the library
    // file, and a track's path is re-rooted below the last one it passes
    // through. Compared ignoring case and Unicode form.
    QStringList musicFolderNames = {};
    // Where the player said the music now lies, and the folder (a decoded
    // path) it stands for: tracks below that one are looked for there
    // first. Empty when they said nothing.
    QString locatedMusicFolder = {};
    QString locatedReplaces = {};
};

// Finds the local files of many tracks of one library: what all of them
// share (the music folder's parts, the folders beside the library that can
// hold its music) is worked out once, when the locator is made. Const and
// free of state after that, so worker threads may share one.
class TrackLocator
{
public:
    // Looks at which of the folders beside the library exist (a few stats),
    // so that a library copied without its music costs one look per track.
    explicit TrackLocator(const LibraryPlace &place = {});

    // The local file a track's "Location" URL names: the decoded path when
    // a file exists there, else the first existing candidate of its Unicode
    // forms and of the re-rooted paths below the library's place. Empty when
    // the URL names no local file or no candidate exists.
    QString localPath(const QString &location) const;
    // The same for a path decodedPathForLocation gave.
    QString localPathForDecodedPath(const QString &path) const;

private:
    QString relativeMusicPath(const QString &path) const;
    bool isMusicFolderName(const QString &component) const;

    QStringList m_musicFolderParts; // the music folder's parts, folded for comparison
    QStringList m_musicFolderNames; // folded
    QStringList m_bases;            // existing folders that may hold moved music, with '/'
    QString m_located;              // the player's folder, with '/', or empty
    QStringList m_replacedParts;    // the folder it stands for, folded
};

// One track's local file, as TrackLocator::localPath gives it.
QString localPathForLocation(const QString &location, const LibraryPlace &place = {});

// The path a "Location" URL spells, decoded, whether or not a file is there;
// empty when it is not a file URL.
QString decodedPathForLocation(const QString &location);

} // namespace platform
