#pragma once

#include <QByteArray>

#include <vector>

namespace library {

// The entries of a playlist file (.m3u, .m3u8, .pls or .xspf) at `path`, in
// order, as paths in the system's bytes: entries relative to the playlist
// file are made absolute, file URLs decoded; entries of other URL schemes
// are left out. Whether the files exist is the caller's question. Empty
// when the file cannot be read.
std::vector<QByteArray> entriesOfPlaylistFile(const QByteArray &path);

} // namespace library
