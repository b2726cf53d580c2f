#include "library/FolderScan.h"

#include "library/FolderWalk.h"
#include "library/LibraryTree.h"
#include "library/PlaylistFiles.h"
#include "library/TagReading.h"

#include "platform/FileNames.h"
#include "plist/Plist.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <map>
#include <thread>
#include <unordered_map>

namespace library {

namespace {

// What the earlier scan of the same folder left, looked up by location.
struct EarlierScan
{
    std::shared_ptr<const plist::Document> document;
    std::unordered_map<std::string, plist::Value> tracks;
    std::unordered_map<std::string, FileStamp> skipped;
    std::unordered_map<std::string, FileStamp> playlistFiles;
    std::map<QString, std::int64_t> playlistIDs; // by persistent id
    std::int64_t largestTrackID = 0;
    std::string musicFolder;
};

std::string text(plist::Value value)
{
    return std::string(value.string());
}

FileStamp stampOf(plist::Value dictionary)
{
    return {dictionary["Size"].integer(), dictionary["Date Modified"].date()};
}

EarlierScan readEarlierScan(const QString &libraryFile)
{
    EarlierScan earlier;
    plist::ReadResult read = plist::readFile(platform::bytesOfFileName(libraryFile).toStdString());
    if (!read || !read.document->root().isDict())
        return earlier;
    earlier.document = std::move(read.document);
    const plist::Value root = earlier.document->root();
    earlier.musicFolder = text(root["Music Folder"]);
    const plist::Value tracks = root["Tracks"];
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const plist::Value track = tracks.at(i);
        const std::string location = text(track["Location"]);
        if (location.empty())
            continue;
        earlier.tracks.emplace(location, track);
        earlier.largestTrackID = std::max(earlier.largestTrackID, track["Track ID"].integer());
    }
    const plist::Value skipped = root[skippedFilesKey];
    for (std::size_t i = 0; i < skipped.size(); ++i)
        earlier.skipped.emplace(text(skipped.at(i)["Location"]), stampOf(skipped.at(i)));
    const plist::Value playlists = root["Playlists"];
    for (std::size_t i = 0; i < playlists.size(); ++i) {
        const plist::Value playlist = playlists.at(i);
        earlier.playlistIDs.emplace(
            QString::fromUtf8(playlist["Playlist Persistent ID"].string().data(),
                              qsizetype(playlist["Playlist Persistent ID"].string().size())),
            playlist["Playlist ID"].integer());
        const plist::Value source = playlist[playlistFileKey];
        if (source.isDict())
            earlier.playlistFiles.emplace(text(source["Location"]), stampOf(source));
    }
    return earlier;
}

ScannedSong songOf(FoundFile file, bool inFolder)
{
    ScannedSong song;
    song.file = std::move(file);
    song.inFolder = inFolder;
    return song;
}

QByteArray cleanedPath(const QByteArray &path)
{
    return platform::bytesOfFileName(QDir::cleanPath(platform::fileNameFromBytes(path)));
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
            song.tags = readTrackTags(song.file.path);
            song.read = true;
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

    QByteArray root =
        platform::bytesOfFileName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (!QFileInfo(platform::fileNameFromBytes(root)).isDir()) {
        result.error = QStringLiteral("no folder at ") + folder;
        return result;
    }

    // The earlier library is read while the folder is walked: neither
    // waits for the other, and a rescan of an unchanged folder is little
    // more than the longer of the two. Joined at once below.
    EarlierScan earlier;
    std::thread reader([&earlier, &libraryFile] { earlier = readEarlierScan(libraryFile); });
    const std::atomic<bool> *stop = progress ? &progress->stop : nullptr;
    FolderContents contents = walkFolder(root, stop, progress ? &progress->songsFound : nullptr);
    reader.join();
    result.counts.files = contents.files;
    result.counts.skipped = contents.skipped;

    std::vector<ScannedSong> songs;
    songs.reserve(contents.audio.size());
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> songOfFile;
    for (FoundFile &file : contents.audio) {
        songOfFile.emplace(std::pair(file.device, file.inode), songs.size());
        songs.push_back(songOf(std::move(file), true));
    }

    // Playlist files name songs in the folder, and may name songs elsewhere.
    std::vector<ScannedPlaylistFile> playlistFiles;
    for (FoundFile &file : contents.playlists) {
        ScannedPlaylistFile playlist{std::move(file), {}};
        for (const QByteArray &entry : entriesOfPlaylistFile(playlist.file.path)) {
            std::optional<FoundFile> found = foundFileAt(cleanedPath(entry));
            if (!found)
                continue; // missing entries are left out
            const auto identity = std::pair(found->device, found->inode);
            auto known = songOfFile.find(identity);
            if (known == songOfFile.end()) {
                if (!isAudioFileName(found->path))
                    continue;
                known = songOfFile.emplace(identity, songs.size()).first;
                songs.push_back(songOf(std::move(*found), false));
            }
            if (std::find(playlist.songs.begin(), playlist.songs.end(), known->second) ==
                playlist.songs.end())
                playlist.songs.push_back(known->second);
        }
        playlistFiles.push_back(std::move(playlist));
    }

    // Only files that are new or changed since the earlier scan are read.
    std::vector<std::size_t> toRead;
    std::size_t keptFromEarlier = 0;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        ScannedSong &song = songs[i];
        song.location = locationOfPath(song.file.path);
        const FileStamp stamp{song.file.size, song.file.modified};
        const std::string key = song.location.toStdString();
        if (const auto found = earlier.tracks.find(key); found != earlier.tracks.end()) {
            song.trackID = found->second["Track ID"].integer();
            if (stampOf(found->second) == stamp) {
                song.earlier = found->second;
                ++keptFromEarlier;
                continue;
            }
        } else if (const auto skipped = earlier.skipped.find(key);
                   skipped != earlier.skipped.end() && skipped->second == stamp) {
            song.skipped = true; // a file no scan can read, unchanged
            continue;
        }
        toRead.push_back(i);
    }
    if (progress)
        progress->songsToRead.store(int(toRead.size()));
    readTags(songs, toRead, progress);
    if (progress && progress->stop.load()) {
        result.error = QStringLiteral("stopped");
        return result;
    }
    result.counts.read = toRead.size();

    std::size_t kept = 0;
    for (ScannedSong &song : songs) {
        if (song.read && !song.tags)
            song.skipped = true;
        if (song.skipped)
            ++result.counts.skipped;
        else
            ++kept;
        // A song read now is new, or the earlier scan's track (its id) again.
        if (song.read && !song.skipped)
            ++(song.trackID != 0 ? result.counts.updated : result.counts.added);
    }
    result.counts.rescan = bool(earlier.document);
    result.counts.audio = kept;
    result.counts.removed =
        earlier.tracks.size() - keptFromEarlier -
        std::size_t(std::count_if(toRead.begin(), toRead.end(),
                                  [&](std::size_t i) { return songs[i].trackID != 0; }));

    const std::string folderURL = (locationOfPath(root) + u'/').toStdString();
    bool current = earlier.document && result.counts.read == 0 && result.counts.removed == 0 &&
                   earlier.musicFolder == folderURL &&
                   earlier.playlistFiles.size() == playlistFiles.size();
    for (std::size_t i = 0; current && i < playlistFiles.size(); ++i) {
        const auto found =
            earlier.playlistFiles.find(locationOfPath(playlistFiles[i].file.path).toStdString());
        current =
            found != earlier.playlistFiles.end() &&
            found->second == FileStamp{playlistFiles[i].file.size, playlistFiles[i].file.modified};
    }
    std::size_t skippedNow = 0;
    for (const ScannedSong &song : songs)
        skippedNow += song.skipped ? 1 : 0;
    current = current && skippedNow == earlier.skipped.size();

    if (!current) {
        std::int64_t nextID = earlier.largestTrackID + 1;
        for (ScannedSong &song : songs) {
            if (!song.skipped && song.trackID == 0)
                song.trackID = nextID++;
        }
        LibraryTreeInput input{root, songs, playlistFiles, earlier.playlistIDs};
        QString error;
        if (!writeLibraryTree(libraryFile, input, &error, stop)) {
            result.error = error;
            return result;
        }
        result.written = true;
    }
    result.ok = true;
    result.counts.seconds = double(clock.nsecsElapsed()) / 1e9;
    return result;
}

} // namespace library
