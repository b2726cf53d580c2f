#pragma once

#include "library/FolderWalk.h"
#include "library/TagReading.h"

#include "plist/Plist.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace library {

// A file's size and modification time: what tells a rescan that it changed.
struct FileStamp
{
    std::int64_t size = 0;
    std::int64_t modified = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// One song of a scan: read now, or taken as it was from the earlier scan.
struct ScannedSong
{
    FoundFile file;
    bool inFolder = true; // false for a song only a playlist file names
    QString location;     // the file URL
    std::int64_t trackID = 0;
    plist::Value earlier; // the earlier scan's track, when the file is unchanged
    bool read = false;
    std::optional<TrackTags> tags;
    bool skipped = false; // no song: unreadable or broken
};

struct ScannedPlaylistFile
{
    FoundFile file;
    std::vector<std::size_t> songs; // indexes into the scan's songs, in entry order
};

struct LibraryTreeInput
{
    const QByteArray &folder;
    const std::vector<ScannedSong> &songs;
    const std::vector<ScannedPlaylistFile> &playlistFiles;
    const std::map<QString, std::int64_t> &earlierPlaylistIDs; // by persistent id
};

// Library keys of our own, beside iTunes' keys, for the next scan: the
// files no scan could read, and the file a playlist was read from.
inline constexpr const char *skippedFilesKey = "Skipped Files";
inline constexpr const char *playlistFileKey = "Playlist File";

// A playlist of genre, decade or folder is made only with this many songs.
inline constexpr std::size_t smallestGroupPlaylist = 10;

// The file URL of a path in the system's bytes: every byte outside the
// unreserved characters and '/' percent-encoded, so a name that is no UTF-8
// keeps its bytes.
QString locationOfPath(const QByteArray &path);

// A file name for the player to read: UTF-8 as it is, anything else taken
// as Latin-1, the commonest encoding of older names.
QString displayName(QByteArrayView bytes);

// Writes the songs and playlists of a scan as an iTunes-format library.
// `stop`, when set once the text is made, leaves the file untouched and
// answers false with "stopped".
bool writeLibraryTree(const QString &libraryFile, const LibraryTreeInput &input, QString *error,
                      const std::atomic<bool> *stop = nullptr);

} // namespace library
