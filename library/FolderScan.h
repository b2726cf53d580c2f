#pragma once

#include "library/SkipReason.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <vector>

namespace library {

// Shared between the scan's thread and whoever shows its progress: the
// scan writes, others read at any time.
struct ScanProgress
{
    std::atomic<int> songsFound{0};   // audio files the walk has met so far
    std::atomic<int> songsToRead{-1}; // -1 while the folder is still walked
    std::atomic<int> songsRead{0};
    std::atomic<bool> stop{false}; // set to end the scan early; nothing is written then
};

struct ScanCounts
{
    std::size_t files = 0;   // every file met in the folder
    std::size_t audio = 0;   // songs in the library written
    std::size_t read = 0;    // files whose tags were read in this scan
    SkipCounts skipped;      // files met but not taken, by reason
    std::size_t removed = 0; // songs of the earlier library no longer there
    // Playlist files of which only the first 16 MB were read: a playlist
    // is small, and one that large is most likely no playlist.
    std::size_t playlistFilesCut = 0;
    // Against the earlier scan of the same folder, when there was one:
    std::size_t added = 0;   // songs it did not have
    std::size_t updated = 0; // songs whose file changed since, read again
    bool rescan = false;     // an earlier scan's library was there to compare with
    double seconds = 0;
};

enum class ScanOutcome
{
    Written,  // the library file was written
    Current,  // the earlier file still holds the folder as it is: left as it was
    Stopped,  // ended early by ScanProgress::stop; nothing was written
    NoFolder, // there is no folder at the path given; `error` says so
    Failed    // the library file could not be written; `error` says why
};

struct ScanResult
{
    ScanOutcome outcome = ScanOutcome::Failed;
    QString error;       // for the player, when it failed
    QString libraryFile; // where the library was written
    ScanCounts counts;
    // The files met but not taken, each with its reason, in the order met:
    // the walk's first, then those whose tags gave no song.
    std::vector<SkippedFile> skippedFiles;

    bool ok() const { return outcome == ScanOutcome::Written || outcome == ScanOutcome::Current; }
    bool written() const { return outcome == ScanOutcome::Written; }
};

// The library file kept for the music folder `folder`, in the per-user data
// folder: one per music folder, named after it.
QString libraryFileForFolder(const QString &folder);

// Scans `folder` and writes its songs and playlists to `libraryFile` as an
// iTunes-format library. When the file holds an earlier scan, only files
// whose size or modification time changed, new files and removed files are
// touched, track and playlist ids are kept, and an unchanged folder leaves
// the file as it is. Runs on the calling thread and reads tags on a few
// more; call it off the GUI thread.
ScanResult scanMusicFolder(const QString &folder, const QString &libraryFile,
                           ScanProgress *progress = nullptr);

} // namespace library
