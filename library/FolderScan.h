#pragma once

#include <QString>

#include <atomic>
#include <cstddef>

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
    std::size_t skipped = 0; // files met but not taken: no audio, unreadable, broken, gone
    std::size_t removed = 0; // songs of the earlier library no longer there
    // Against the earlier scan of the same folder, when there was one:
    std::size_t added = 0;   // songs it did not have
    std::size_t updated = 0; // songs whose file changed since, read again
    bool rescan = false;     // an earlier scan's library was there to compare with
    double seconds = 0;
};

struct ScanResult
{
    bool ok = false;
    QString error;        // why, when not ok
    QString libraryFile;  // where the library was written
    bool written = false; // false when the earlier file was still current
    ScanCounts counts;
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
