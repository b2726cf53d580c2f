#pragma once

#include "library/TagReading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace library {

// A file's size and modification time: what tells a rescan that it changed.
struct FileStamp
{
    std::int64_t size = 0;
    std::int64_t modified = 0; // seconds since 1970, UTC
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

struct StampedFile
{
    QString location; // a file URL
    FileStamp stamp;
};

// One track, whatever it was read from: a music folder's files, or another
// player's library. What is not known stays empty, 0 or absent, and is
// left out of the library.
struct TrackRecord
{
    std::int64_t trackID = 0; // above 0, one per track of the library
    QString location;         // a file URL (locationOfPath)
    TrackTags tags;           // tags.title is the track's "Name": give one
    FileStamp file;
    std::optional<std::int64_t> dateAdded; // seconds since 1970, UTC
    std::optional<std::int64_t> playCount;
    std::optional<std::int64_t> rating; // 0 to 100, 20 a star
};

struct PlaylistRecord
{
    QString name;
    // What the playlist is, whatever it is called ("genre:rock"): its
    // persistent id is made from it, so it is the same in every write.
    QByteArray identity;
    std::vector<std::int64_t> trackIDs;    // in order
    std::optional<StampedFile> sourceFile; // the playlist file it was read from
    // The kind of playlist the scan made it as ("genre", "decade",
    // "folder"), under which the chooser groups it; empty for the library's
    // own and for playlist files.
    QByteArray group = {};
};

// A file another program keeps, as an import read it: a change of its
// size or time tells the next import to read it again.
struct ImportedFile
{
    QString path;
    std::int64_t size = -1;         // -1: there was no file
    std::int64_t modifiedMsecs = 0; // milliseconds since 1970, UTC
    friend bool operator==(const ImportedFile &, const ImportedFile &) = default;
};

// Of a library imported from another program's: the files read, what was
// left out of them and why, for the next import and for the player.
struct ImportOrigin
{
    QString program;          // "Rhythmbox"
    std::int64_t version = 0; // of the importer that wrote it: another reads again
    std::vector<ImportedFile> files;
    std::vector<std::pair<QByteArray, std::int64_t>> leftOut; // songs by reason ("hidden", 3)
    QStringList problems; // what could not be read, one sentence each
    // What the library holds: its tracks, and its playlists but the master.
    std::int64_t trackCount = 0;
    std::int64_t playlistCount = 0;
};

// What a library says of itself.
struct LibraryHeader
{
    QString musicFolder;   // a file URL ending in '/'
    QByteArray identity;   // the library's persistent id is made from it
    std::int64_t date = 0; // when the library was made, seconds since 1970
    // The Playlist ID each persistent id had in the earlier library: a
    // playlist keeps its id, and a new one takes none of those.
    std::map<QString, std::int64_t> earlierPlaylistIDs;
    std::optional<ImportOrigin> importOrigin = {}; // only in an imported library
};

// Library keys of our own, beside iTunes' keys, for the next scan: the
// files no scan could read, and the file a playlist was read from.
inline constexpr const char *skippedFilesKey = "Skipped Files";
inline constexpr const char *playlistFileKey = "Playlist File";
// A scanned playlist's group (PlaylistRecord::group), a string.
inline constexpr const char *playlistGroupKey = "Playlist Group";
// An imported library's origin (ImportOrigin), a dictionary with these keys;
// "Files" holds dictionaries of "Path", "Size" and "Modified" (milliseconds).
inline constexpr const char *importOriginKey = "Imported From";
inline constexpr const char *importProgramKey = "Program";
inline constexpr const char *importVersionKey = "Importer Version";
inline constexpr const char *importFilesKey = "Files";
inline constexpr const char *importLeftOutKey = "Left Out";
inline constexpr const char *importProblemsKey = "Problems";
inline constexpr const char *importTrackCountKey = "Track Count";
inline constexpr const char *importPlaylistCountKey = "Playlist Count";

enum class WriteOutcome
{
    Written,
    Stopped, // `stop` was set: the file is left as it was
    Failed   // the file cannot be written; the reason in `error`
};

// Writes an iTunes-format library, with the keys iTunes gives ("Track ID",
// "Name", "Location", "Total Time", ...), as it is given: every track
// first, then the playlists, then the files no scan could read; a record
// after its part makes save() fail. The master playlist "Music", every
// track in the order given, comes by itself before the first playlist. The
// text is made as records come, so a library of many thousand tracks costs
// its text and little more.
class LibraryWriter
{
public:
    LibraryWriter(const QString &libraryFile, const LibraryHeader &header);
    ~LibraryWriter();
    LibraryWriter(const LibraryWriter &) = delete;
    LibraryWriter &operator=(const LibraryWriter &) = delete;

    void addTrack(TrackRecord track);
    void addPlaylist(const PlaylistRecord &playlist);
    void addSkippedFile(const StampedFile &file);

    // Replaces the library file by the text. All or nothing: a crash or a
    // full disk leaves the earlier file, and so does a writer gone unsaved.
    // `stop`, when set once the text is made, leaves the file untouched.
    // The writer is used up.
    WriteOutcome save(QString *error, const std::atomic<bool> *stop = nullptr);

private:
    struct Text;
    std::unique_ptr<Text> m_text;
};

} // namespace library
