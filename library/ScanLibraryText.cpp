/*
 * Feeds a scan's results to the library writer in the order it accepts: tracks as they arrive,
 * then, on saving, the playlists of playlist files, the group playlists and the skipped files.
 * Every song must be added before saving, since adding gives out the track ids that playlists
 * refer to and fills the groups.
 */
#include "library/ScanLibraryText.h"

#include "library/FileLocations.h"

#include <QDateTime>

namespace library {

namespace {

TrackRecord recordOf(const ScannedSong &song, std::int64_t now)
{
    // An unchanged file was not read and has no `tags`; its record comes from the earlier track.
    // Any other song that gets here must have them.
    if (song.earlier)
        return trackRecordOf(song.earlier);
    TrackRecord record;
    record.trackID = song.trackID;
    record.location = song.location;
    record.tags = *song.tags;
    // A song without a title tag is known by its file's name.
    if (record.tags.title.isEmpty())
        record.tags.title = displayName(baseNameOfPath(song.file.path));
    record.file = stampOf(song.file);
    record.dateAdded = now;
    return record;
}

// The folder's first-level folder that holds the song; empty for none.
QByteArray topFolderOf(const ScannedSong &song, const QByteArray &root)
{
    // The added '/' keeps "/music2/a.mp3" from counting as inside "/music".
    if (!song.inFolder || !song.file.path.startsWith(root + '/'))
        return {};
    const QByteArray relative = song.file.path.mid(root.size() + 1);
    // Under "/music", "/music/Rock/Live/a.mp3" gives "Rock"; a song directly in the root gives
    // none.
    const qsizetype slash = relative.indexOf('/');
    return slash > 0 ? relative.left(slash) : QByteArray();
}

PlaylistRecord playlistRecordOf(const ScannedPlaylistFile &file,
                                const std::vector<ScannedSong> &songs)
{
    const QString location = locationOfPath(file.file.path);
    PlaylistRecord playlist{displayName(baseNameOfPath(file.file.path)),
                            "file:" + location.toUtf8(),
                            {},
                            StampedFile{location, stampOf(file.file)}};
    // A skipped song is not written as a track, so its id would point at nothing.
    for (const std::size_t index : file.songs) {
        if (!songs[index].skipped)
            playlist.trackIDs.push_back(songs[index].trackID);
    }
    return playlist;
}

LibraryHeader headerOf(const QByteArray &root, const EarlierScan &earlier)
{
    return {locationOfPath(root) + u'/', root, QDateTime::currentSecsSinceEpoch(),
            earlier.playlistIDs};
}

} // namespace

// Members are initialised in declared order, so the header must stay declared before the writer
// made from it. New ids start above the earlier largest: after 120 comes 121.
ScanLibraryText::ScanLibraryText(const QByteArray &root, const EarlierScan &earlier,
                                 const QString &libraryFile)
    : m_root(root), m_header(headerOf(root, earlier)), m_writer(libraryFile, m_header),
      m_nextID(earlier.largestTrackID + 1)
{
}

void ScanLibraryText::addSong(ScannedSong &song)
{
    if (song.skipped)
        return;
    // A changed file still has its earlier id and keeps it. The new id is stored in the caller's
    // song, where save() finds it for the playlists.
    if (song.trackID == 0)
        song.trackID = m_nextID++;
    const TrackRecord track = recordOf(song, m_header.date);
    m_writer.addTrack(track);
    m_groups.add(track, topFolderOf(song, m_root));
}

WriteOutcome ScanLibraryText::save(const ScanSongs &scan, QString *error,
                                   const std::atomic<bool> *stop)
{
    for (const ScannedPlaylistFile &file : scan.playlistFiles)
        m_writer.addPlaylist(playlistRecordOf(file, scan.songs));
    for (const PlaylistRecord &playlist : m_groups.playlists())
        m_writer.addPlaylist(playlist);
    for (const ScannedSong &song : scan.songs) {
        if (song.skipped)
            m_writer.addSkippedFile({song.location, stampOf(song.file)});
    }
    return m_writer.save(error, stop);
}

} // namespace library
