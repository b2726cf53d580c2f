#include "library/FolderScan.h"

#include "library/EarlierScan.h"
#include "library/FileLocations.h"
#include "library/FolderWalk.h"
#include "library/GroupPlaylists.h"
#include "library/LibraryWriter.h"
#include "library/ScanSongs.h"
#include "library/TagReading.h"

#include "platform/FileNames.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <map>
#include <thread>

namespace library {

namespace {

QByteArray baseName(const QByteArray &path)
{
    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0)
        name.truncate(dot);
    return name;
}

// The walk, with the earlier library read beside it: neither waits for
// the other, and a rescan of an unchanged folder is little more than the
// longer of the two.
FolderContents walkBesideEarlierScan(const QByteArray &root, const QString &libraryFile,
                                     ScanProgress *progress, EarlierScan *earlier)
{
    std::thread reader([earlier, &libraryFile] { *earlier = readEarlierScan(libraryFile); });
    FolderContents contents =
        progress ? walkFolder(root, &progress->stop, &progress->songsFound) : walkFolder(root);
    // Joined before `earlier` can go.
    reader.join();
    return contents;
}

// Reads the tags of `songs[i]` for every index of `which`, on a few threads.
void readTags(std::vector<ScannedSong> &songs, const std::vector<std::size_t> &which,
              ScanProgress *progress)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t at = next++; at < which.size(); at = next++) {
            if (progress && progress->stop.load(std::memory_order_relaxed))
                return;
            ScannedSong &song = songs[which[at]];
            TagReadOutcome outcome =
                readTrackTags(song.file.path, progress ? &progress->stop : nullptr);
            song.tags = std::move(outcome.tags);
            song.read = true;
            if (!song.tags)
                song.skipped = outcome.reason;
            if (progress)
                progress->songsRead.fetch_add(1, std::memory_order_relaxed);
        }
    };
    // Tag reading waits on the disk as much as on the processor: a few
    // threads more than cores keep both busy, and more would only thrash.
    const std::size_t threads =
        std::clamp<std::size_t>(std::size_t(QThread::idealThreadCount()), 2, 8);
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < std::min(threads, which.size()); ++i)
        workers.emplace_back(work);
    work();
    // Every worker refers to `songs`: they are joined before it can go.
    for (std::thread &worker : workers)
        worker.join();
}

// Songs taken and skipped, after the files the walk skipped, the earlier
// scan's tracks no longer there, and the songs new or read again since it.
void countSongs(const std::vector<ScannedSong> &songs, const EarlierScan &earlier,
                ScanResult &result)
{
    std::size_t keptFromEarlier = 0;
    std::size_t readAgain = 0; // read in this scan, known to the earlier one
    for (const ScannedSong &song : songs) {
        if (song.skipped)
            result.skippedFiles.push_back({song.file.path, *song.skipped});
        else
            ++result.counts.audio;
        keptFromEarlier += song.earlier ? 1 : 0;
        readAgain += song.read && song.trackID != 0 ? 1 : 0;
        // A song read now is new, or the earlier scan's track (its id) again.
        if (song.read && !song.skipped)
            ++(song.trackID != 0 ? result.counts.updated : result.counts.added);
    }
    result.counts.rescan = bool(earlier.document);
    for (const SkippedFile &file : result.skippedFiles)
        result.counts.skipped.add(file.reason);
    result.counts.removed = earlier.tracks.size() - keptFromEarlier - readAgain;
}

// Whether the earlier library holds the folder as it is now: then it is
// left as it is.
bool earlierIsCurrent(const EarlierScan &earlier, const ScanSongs &scan,
                      const QString &folderLocation, const ScanCounts &counts)
{
    if (!earlier.document || counts.read != 0 || counts.removed != 0 ||
        earlier.musicFolder != folderLocation.toStdString() ||
        earlier.playlistFiles.size() != scan.playlistFiles.size())
        return false;
    for (const ScannedPlaylistFile &playlist : scan.playlistFiles) {
        const auto found =
            earlier.playlistFiles.find(locationOfPath(playlist.file.path).toStdString());
        if (found == earlier.playlistFiles.end() || found->second != stampOf(playlist.file))
            return false;
    }
    const auto skippedNow = std::count_if(scan.songs.begin(), scan.songs.end(),
                                          [](const ScannedSong &song) { return song.skipped; });
    return std::size_t(skippedNow) == earlier.skipped.size();
}

TrackRecord recordOf(const ScannedSong &song, std::int64_t now)
{
    if (song.earlier)
        return trackRecordOf(song.earlier);
    TrackRecord record;
    record.trackID = song.trackID;
    record.location = song.location;
    record.tags = *song.tags;
    // A song without a title tag is known by its file's name.
    if (record.tags.title.isEmpty())
        record.tags.title = displayName(baseName(song.file.path));
    record.file = stampOf(song.file);
    record.dateAdded = now;
    return record;
}

// The folder's first-level folder that holds the song; empty for none.
QByteArray topFolderOf(const ScannedSong &song, const QByteArray &root)
{
    if (!song.inFolder || !song.file.path.startsWith(root + '/'))
        return {};
    const QByteArray relative = song.file.path.mid(root.size() + 1);
    const qsizetype slash = relative.indexOf('/');
    return slash > 0 ? relative.left(slash) : QByteArray();
}

PlaylistRecord playlistRecordOf(const ScannedPlaylistFile &file,
                                const std::vector<ScannedSong> &songs)
{
    const QString location = locationOfPath(file.file.path);
    PlaylistRecord playlist{displayName(baseName(file.file.path)),
                            "file:" + location.toUtf8(),
                            {},
                            StampedFile{location, stampOf(file.file)}};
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

// The songs as tracks, in their order, then the playlists of the playlist
// files and those of genre, decade and folder the tracks make, then the
// files no scan could read.
WriteOutcome writeScan(const QString &libraryFile, const QByteArray &root, ScanSongs &scan,
                       const EarlierScan &earlier, QString *error, const std::atomic<bool> *stop)
{
    std::int64_t nextID = earlier.largestTrackID + 1;
    for (ScannedSong &song : scan.songs) {
        if (!song.skipped && song.trackID == 0)
            song.trackID = nextID++;
    }
    const LibraryHeader header = headerOf(root, earlier);
    LibraryWriter writer(libraryFile, header);
    GroupPlaylists groups;
    for (const ScannedSong &song : scan.songs) {
        if (song.skipped)
            continue;
        const TrackRecord track = recordOf(song, header.date);
        writer.addTrack(track);
        groups.add(track, topFolderOf(song, root));
    }
    for (const ScannedPlaylistFile &file : scan.playlistFiles)
        writer.addPlaylist(playlistRecordOf(file, scan.songs));
    for (const PlaylistRecord &playlist : groups.playlists())
        writer.addPlaylist(playlist);
    for (const ScannedSong &song : scan.songs) {
        if (song.skipped)
            writer.addSkippedFile({song.location, stampOf(song.file)});
    }
    return writer.save(error, stop);
}

// Writes the library unless the earlier file holds the folder as it is.
ScanOutcome writeUnlessCurrent(ScanResult &result, const QByteArray &root, ScanSongs &scan,
                               const EarlierScan &earlier, const std::atomic<bool> *stop)
{
    if (earlierIsCurrent(earlier, scan, locationOfPath(root) + u'/', result.counts))
        return ScanOutcome::Current;
    switch (writeScan(result.libraryFile, root, scan, earlier, &result.error, stop)) {
    case WriteOutcome::Written:
        return ScanOutcome::Written;
    case WriteOutcome::Stopped:
        return ScanOutcome::Stopped;
    case WriteOutcome::Failed:
        break;
    }
    return ScanOutcome::Failed;
}

} // namespace

QString libraryFileForFolder(const QString &folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(platform::bytesOfFileName(absolute), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    QString name = QFileInfo(absolute).fileName();
    name.replace(QRegularExpression(QStringLiteral("[^\\w .-]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("Music");
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tonrix/Music Folders/") + name + u'-' + QString::fromLatin1(hash) +
           QStringLiteral(".xml");
}

ScanResult scanMusicFolder(const QString &folder, const QString &libraryFile,
                           ScanProgress *progress)
{
    QElapsedTimer clock;
    clock.start();
    ScanResult result;
    result.libraryFile = libraryFile;
    const QByteArray root =
        platform::bytesOfFileName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (!QFileInfo(platform::fileNameFromBytes(root)).isDir()) {
        result.outcome = ScanOutcome::NoFolder;
        result.error = QStringLiteral("no folder at ") + folder;
        return result;
    }

    const std::atomic<bool> *stop = progress ? &progress->stop : nullptr;
    EarlierScan earlier;
    FolderContents contents = walkBesideEarlierScan(root, libraryFile, progress, &earlier);
    result.counts.files = contents.files;
    result.skippedFiles = std::move(contents.skipped);
    ScanSongs scan = songsOf(contents);
    result.counts.playlistFilesCut = scan.playlistFilesCut;

    const std::vector<std::size_t> toRead = songsToRead(scan.songs, earlier);
    if (progress)
        progress->songsToRead.store(int(toRead.size()));
    readTags(scan.songs, toRead, progress);
    if (stop && stop->load()) {
        result.outcome = ScanOutcome::Stopped;
        return result;
    }
    result.counts.read = toRead.size();
    countSongs(scan.songs, earlier, result);

    result.outcome = writeUnlessCurrent(result, root, scan, earlier, stop);
    result.counts.seconds = double(clock.nsecsElapsed()) / 1e9;
    return result;
}

} // namespace library
