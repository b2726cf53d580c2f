#pragma once

#include "library/EarlierScan.h"
#include "library/GroupPlaylists.h"
#include "library/LibraryWriter.h"
#include "library/ScanSongs.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

namespace library {

// The library a scan of the folder `root` writes, made song by song as the
// songs come, so that the text of the tracks is made while the tags of
// those after them are still read.
class ScanLibraryText
{
public:
    ScanLibraryText(const QByteArray &root, const EarlierScan &earlier, const QString &libraryFile);

    // The scan's next song, every song in the scan's order: a track unless
    // it is skipped. A new song gets its track id here.
    void addSong(ScannedSong &song);

    // The playlists of the playlist files and those of genre, decade and
    // folder the tracks make, then the files no scan could read; then the
    // library file is replaced. The text is used up.
    WriteOutcome save(const ScanSongs &scan, QString *error, const std::atomic<bool> *stop);

private:
    const QByteArray m_root;
    const LibraryHeader m_header;
    LibraryWriter m_writer;
    GroupPlaylists m_groups;
    std::int64_t m_nextID;
};

} // namespace library
