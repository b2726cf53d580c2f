#pragma once

#include <QByteArray>

#include <vector>

namespace library {

// The entries of a playlist file (.m3u, .m3u8, .pls or .xspf) at `path`, in
// order, as paths in the system's bytes: entries relative to the playlist
// file are made absolute, file URLs decoded; entries of other URL schemes
// are left out. Whether the files exist is the caller's question. Empty
// when the file cannot be read or is no regular file. Only its first 16 MB
// are read: `cut`, when given, says whether there was more.
std::vector<QByteArray> entriesOfPlaylistFile(const QByteArray &path, bool *cut = nullptr);

} // namespace library
