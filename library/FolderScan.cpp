#include "library/FolderScan.h"

#include "library/EarlierScan.h"
#include "library/FileLocations.h"
#include "library/FolderWalk.h"
#include "library/ScanLibraryText.h"
#include "library/ScanSongs.h"
#include "library/SongReading.h"

#include "platform/FileNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <optional>
#include <thread>

namespace library {

namespace {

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
        readAgain += song.read && song.known ? 1 : 0;
        // A song read now is new, or the earlier scan's track again.
        if (song.read && !song.skipped)
            ++(song.known ? result.counts.updated : result.counts.added);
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

// Writes the library unless the earlier file holds the folder as it is.
// `text`, when the songs were added to it as they were read, is written
// as it is.
ScanOutcome writeUnlessCurrent(ScanResult &result, const QByteArray &root, ScanSongs &scan,
                               const EarlierScan &earlier, std::optional<ScanLibraryText> &text,
                               const std::atomic<bool> *stop)
{
    if (!text) {
        if (earlierIsCurrent(earlier, scan, locationOfPath(root) + u'/', result.counts))
            return ScanOutcome::Current;
        text.emplace(root, earlier, result.libraryFile);
        for (ScannedSong &song : scan.songs)
            text->addSong(song);
    }
    switch (text->save(scan, &result.error, stop)) {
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

// The hash of the absolute path keeps folders of the same name apart, such as /a/Music and
// /b/Music. The readable name in front is there for people.
QString libraryFileForFolder(const QString &folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(platform::bytesOfFileName(absolute), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    QString name = QFileInfo(absolute).fileName();
    // Keeps the name usable as a file name: "Rock & Pop" becomes "Rock _ Pop".
    name.replace(QRegularExpression(QStringLiteral("[^\\w .-]")), QStringLiteral("_"));
    // The root folder "/" has no last part to take a name from.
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
    // A scan that reads any file writes the library (the earlier one no
    // longer holds the folder): its tracks are then made while the tags of
    // the songs after them are still read.
    std::optional<ScanLibraryText> text;
    if (!toRead.empty())
        text.emplace(root, earlier, result.libraryFile);
    readSongs(scan.songs, toRead, progress,
              text ? SongReady([&text](ScannedSong &song) { text->addSong(song); }) : SongReady());
    if (stop && stop->load()) {
        result.outcome = ScanOutcome::Stopped;
        return result;
    }
    result.counts.read = toRead.size();
    countSongs(scan.songs, earlier, result);

    result.outcome = writeUnlessCurrent(result, root, scan, earlier, text, stop);
    result.counts.seconds = double(clock.nsecsElapsed()) / 1e9;
    return result;
}

} // namespace library
