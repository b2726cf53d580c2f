/*
 * Gathers the candidate files into one list, in which playlists and the identity map refer to a
 * song by its index; songs are therefore appended, never removed or reordered. The folder's files
 * go in first, then those that playlists name, and lastly the list is compared with the earlier
 * scan to pick what must be read.
 */
#include "library/ScanSongs.h"

#include "library/AudioFormats.h"
#include "library/FileLocations.h"
#include "library/PlaylistFiles.h"

#include "platform/FileNames.h"

#include <QDir>

#include <algorithm>

namespace library {

namespace {

QByteArray cleanedPath(const QByteArray &path)
{
    // Works on the text alone: "/music/lists/../a.mp3" becomes "/music/a.mp3", with no symbolic
    // link followed.
    return platform::bytesOfFileName(QDir::cleanPath(platform::fileNameFromBytes(path)));
}

// Playlist files name songs in the folder, and may name songs elsewhere;
// entries that are missing or no audio are left out.
void addPlaylistFile(ScanSongs &scan, FoundFile file)
{
    ScannedPlaylistFile playlist{std::move(file), {}};
    bool cut = false;
    const std::vector<QByteArray> entries = entriesOfPlaylistFile(playlist.file.path, &cut);
    scan.playlistFilesCut += cut ? 1 : 0;
    for (const QByteArray &entry : entries) {
        std::optional<FoundFile> found = foundFileAt(cleanedPath(entry));
        if (!found)
            continue;
        // Looked up by identity before the name is judged: a song already in the scan counts even
        // when the entry's own name has no audio ending.
        const auto known = scan.songOfFile.find(std::pair(found->device, found->inode));
        if (known == scan.songOfFile.end() && !isAudioFileName(found->path))
            continue;
        const std::size_t song =
            known != scan.songOfFile.end() ? known->second : scan.add(std::move(*found), false);
        // A song stands once in a playlist, at its first place: entries a, b, a give a, b.
        if (std::find(playlist.songs.begin(), playlist.songs.end(), song) == playlist.songs.end())
            playlist.songs.push_back(song);
    }
    scan.playlistFiles.push_back(std::move(playlist));
}

} // namespace

std::size_t ScanSongs::add(FoundFile file, bool inFolder)
{
    // The size before the append is the index the new song will have. For a file already there
    // emplace changes nothing, so the first path and `inFolder` stay.
    const auto [known, added] =
        songOfFile.emplace(std::pair(file.device, file.inode), songs.size());
    if (added) {
        songs.push_back({});
        songs.back().file = std::move(file);
        songs.back().inFolder = inFolder;
    }
    return known->second;
}

ScanSongs songsOf(FolderContents &contents)
{
    ScanSongs scan;
    scan.songs.reserve(contents.audio.size());
    scan.songOfFile.reserve(contents.audio.size());
    for (FoundFile &file : contents.audio)
        scan.add(std::move(file), true);
    // Must follow the audio files: otherwise a folder song that a playlist names would be entered
    // first as one from outside.
    for (FoundFile &file : contents.playlists)
        addPlaylistFile(scan, std::move(file));
    return scan;
}

std::vector<std::size_t> songsToRead(std::vector<ScannedSong> &songs, const EarlierScan &earlier)
{
    std::vector<std::size_t> toRead;
    toRead.reserve(songs.size());
    // A first scan has nothing to look up.
    const bool anyEarlier = !earlier.tracks.empty() || !earlier.skipped.empty();
    for (std::size_t i = 0; i < songs.size(); ++i) {
        ScannedSong &song = songs[i];
        song.location = locationOfPath(song.file.path);
        if (!anyEarlier) {
            toRead.push_back(i);
            continue;
        }
        const FileStamp stamp = stampOf(song.file);
        const std::string key = song.location.toStdString();
        if (const auto found = earlier.tracks.find(key); found != earlier.tracks.end()) {
            song.trackID = found->second["Track ID"].integer();
            song.known = song.trackID != 0;
            // A changed file falls through to be read again, but keeps the track id set above.
            if (stampOf(found->second) == stamp) {
                song.earlier = found->second;
                continue;
            }
        } else if (const auto skipped = earlier.skipped.find(key);
                   skipped != earlier.skipped.end() && skipped->second == stamp) {
            // A file that gave no song before and has the same stamp is not tried again; a new
            // size or time gets it read.
            song.skipped = SkipReason::SkippedBefore;
            continue;
        }
        toRead.push_back(i);
    }
    return toRead;
}

} // namespace library
