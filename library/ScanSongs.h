#pragma once
// The songs of a scan: those the walk found in the folder and those its
// playlist files name, and which of them must be read.

#include "library/EarlierScan.h"
#include "library/FolderWalk.h"
#include "library/TagReading.h"

#include "plist/Plist.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace library {

// Which file it is, whatever the path: its device and inode.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;

struct FileIdentityHash
{
    std::size_t operator()(const FileIdentity &identity) const
    {
        // Inodes of one device differ in their low bits; a device number
        // mixed in keeps two devices' inodes apart.
        return std::hash<std::uint64_t>()(identity.second ^ (identity.first * 0x9E3779B97F4A7C15u));
    }
};

// One file that may give a song: one of the folder's, or one a playlist
// file names.
struct ScannedSong
{
    FoundFile file;
    bool inFolder = true;     // false for a song only a playlist file names
    QString location;         // the file URL
    std::int64_t trackID = 0; // the earlier scan's, else given as the track is written
    bool known = false;       // a track of the earlier scan, by `trackID`
    plist::Value earlier;     // the earlier scan's track, when the file is unchanged
    bool read = false;        // its tags were read in this scan
    std::optional<TrackTags> tags;
    std::optional<SkipReason> skipped; // why it gives no song, when it gives none
};

struct ScannedPlaylistFile
{
    FoundFile file;
    std::vector<std::size_t> songs; // indexes into the scan's songs, in entry order
};

// The songs of the folder and of its playlist files: each file once,
// however many paths and playlists lead to it.
struct ScanSongs
{
    std::vector<ScannedSong> songs;
    std::vector<ScannedPlaylistFile> playlistFiles;
    std::unordered_map<FileIdentity, std::size_t, FileIdentityHash> songOfFile;
    std::size_t playlistFilesCut = 0; // read only in part, being too large

    // The index of the song of `file`, added unless it is there.
    std::size_t add(FoundFile file, bool inFolder);
};

inline FileStamp stampOf(const FoundFile &file)
{
    return {file.size, file.modified};
}

// The folder's audio files, then those its playlist files name that are
// audio and there; the playlist files with the songs they name.
ScanSongs songsOf(FolderContents &contents);

// Gives each song its location and what the earlier scan knew of it;
// answers the indexes of the songs whose tags must be read: the new and
// the changed files.
std::vector<std::size_t> songsToRead(std::vector<ScannedSong> &songs, const EarlierScan &earlier);

} // namespace library
