#pragma once

#include "library/SkipReason.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace library {

// One file the walk found, named by its bytes as the system spells them.
struct FoundFile
{
    QByteArray path;
    std::int64_t size = 0;
    std::int64_t modified = 0; // seconds since 1970, UTC
    std::uint64_t device = 0;  // with `inode`, which file it is whatever the path
    std::uint64_t inode = 0;
};

// The file at `path` as the walk would find it; nothing when it is no
// readable, non-empty regular file.
std::optional<FoundFile> foundFileAt(const QByteArray &path);

struct FolderContents
{
    std::vector<FoundFile> audio;     // by file name extension (AudioFormats); in path order
    std::vector<FoundFile> playlists; // .m3u, .m3u8, .pls, .xspf
    std::size_t files = 0;            // every file met, audio or not
    // Hidden, not audio, empty, broken links, vanished; and the folders
    // left out, by the path that leads there.
    std::vector<SkippedFile> skipped;
};

// Walks `folder` (a path in the system's bytes) and everything below it.
// Symbolic links are followed, each folder and file entered once however
// many links lead to it, but never to `folder` itself or a folder above it,
// nor into a pseudo file system (SystemFolders): those are left out, each
// with its reason. Folders whose name starts with a dot are passed over.
// Hidden files, files of
// other kinds, empty ones, broken links and files that vanish while the
// walk looks at them are skipped, each with its reason (unreadable ones
// are found out by whoever reads them). `stop` set from another thread
// ends the walk early; `found`, when given, counts the audio files as they
// are met, for whoever shows the walk's progress meanwhile.
FolderContents walkFolder(const QByteArray &folder, const std::atomic<bool> *stop = nullptr,
                          std::atomic<int> *found = nullptr);

} // namespace library
