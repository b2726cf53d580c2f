/*
 * Turns a music player's own library into this program's library file, or finds that the file
 * written earlier still stands. The player's files are first stamped with size and time and
 * compared with the origin stored in the earlier import; a match returns the stored counts at
 * once. Otherwise the player's library and the earlier one are read side by side, and a new file
 * is written in which songs met before keep their track ids. The origin saved with it is what the
 * next call compares, so what originFor and the writer store must stay readable by originOf.
 */
#include "library/importers/PlayerImport.h"

#include "library/EarlierScan.h"
#include "library/LibraryWriter.h"
#include "library/ParallelWork.h"
#include "library/RegularFile.h"
#include "library/importers/MadePlaylists.h"
#include "library/importers/RhythmboxLibrary.h"
#include "library/importers/SqlitePlayers.h"

#include "platform/FileNames.h"
#include "plist/Plist.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <thread>

namespace library {

namespace {

// An import this old is made again, whatever its files say.
constexpr std::int64_t importLifetime = 24 * 3600;

QString text(plist::Value value)
{
    return QString::fromUtf8(value.string().data(), qsizetype(value.string().size()));
}

// A path with no regular file gets size -1, which no real file has. So a file that appears or goes
// between two imports changes the stamp, and an empty file is told from a missing one.
ImportedFile importedFileOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {path, -1, 0};
    return {path, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// The files whose change means the library changed.
std::vector<ImportedFile> filesOf(const PlayerLibrary &library)
{
    if (library.player == Player::Rhythmbox)
        return {importedFileOf(library.file), importedFileOf(rhythmboxPlaylistsFile(library.file))};
    // SQLite in write-ahead mode puts new commits into the "-wal" file first, and the database
    // itself may stay unchanged for long. Watching the database alone would miss them.
    return {importedFileOf(library.file), importedFileOf(library.file + QStringLiteral("-wal"))};
}

PlayerLibraryContents readContents(const PlayerLibrary &library, std::int64_t now)
{
    if (library.player == Player::Rhythmbox)
        return readRhythmboxLibrary(library.file, now);
    return readDatabaseLibrary(library.player, library.file);
}

// The earlier import's origin, as the library file keeps it.
std::optional<ImportOrigin> originOf(plist::Value root)
{
    const plist::Value origin = root[importOriginKey];
    // A library without this dictionary did not come from an import, and so can never count as
    // current.
    if (!origin.isDict())
        return std::nullopt;
    ImportOrigin read;
    read.program = text(origin[importProgramKey]);
    read.version = origin[importVersionKey].integer();
    const plist::Value files = origin[importFilesKey];
    for (std::size_t i = 0; i < files.size(); ++i) {
        const plist::Value file = files.at(i);
        read.files.push_back(
            {text(file["Path"]), file["Size"].integer(), file["Modified"].integer()});
    }
    const plist::Value leftOut = origin[importLeftOutKey];
    // Goes by the reasons known here, not by the keys in the file: a reason stored under another
    // name is not carried over.
    for (std::size_t i = 0; i < leftOutReasonCount; ++i) {
        const std::string_view reason = textOf(LeftOutReason(i));
        read.leftOut.emplace_back(QByteArray(reason.data(), qsizetype(reason.size())),
                                  leftOut[reason].integer());
    }
    const plist::Value problems = origin[importProblemsKey];
    for (std::size_t i = 0; i < problems.size(); ++i)
        read.problems.append(text(problems.at(i)));
    read.trackCount = origin[importTrackCountKey].integer();
    read.playlistCount = origin[importPlaylistCountKey].integer();
    return read;
}

// The beginning of a library the importer wrote: when it was made and
// from what.
struct LibraryStart
{
    std::int64_t date = 0;
    ImportOrigin origin;
};

// Read alone, without the tracks that follow (nearly all of the file), so
// that finding the earlier import still current costs a moment. Nothing
// when the file is not one the importer wrote.
std::optional<LibraryStart> readLibraryStart(const QString &libraryFile)
{
    // Only a regular file: a FIFO in its place would keep us waiting.
    const RegularFile::Opened opened = RegularFile::open(platform::bytesOfFileName(libraryFile));
    if (!opened.file)
        return std::nullopt;
    // The file as the writer ends it: one cut short (a disk's fault) is
    // read again from the program's, not taken for current.
    constexpr std::string_view end = "</plist>\n";
    char last[end.size()];
    // The last 9 bytes must be the closing tag and its newline: in a file of 1000 bytes they are
    // read from offset 991. A short read counts as a mismatch.
    if (opened.file->readAt(last, std::int64_t(end.size()),
                            opened.file->size() - std::int64_t(end.size())) !=
            std::int64_t(end.size()) ||
        std::string_view(last, end.size()) != end)
        return std::nullopt;
    // One MiB is the most that is looked at. Should the header and origin not fit in it, the key
    // of the tracks is not found below and the library is imported anew.
    std::string start(std::size_t(1) << 20, '\0');
    // Cut to what was really read, or the zero bytes of the buffer would stay behind the text of a
    // small file.
    start.resize(std::size_t(opened.file->readAt(start.data(), std::int64_t(start.size()), 0)));
    // The writer puts the tracks after the header and the origin, at the
    // first level of the root dictionary: what comes before them, closed,
    // is a library of its own.
    const std::size_t tracks = start.find("\n\t<key>Tracks</key>\n");
    if (tracks == std::string::npos)
        return std::nullopt;
    // The match begins with the newline that ends the line before it; the 1 keeps that newline, so
    // the closing tags start on a line of their own.
    start.resize(tracks + 1);
    start += "</dict>\n</plist>\n";
    const plist::ReadResult read = plist::readBuffer(start);
    if (!read || !read.document->root().isDict())
        return std::nullopt;
    std::optional<ImportOrigin> origin = originOf(read.document->root());
    if (!origin)
        return std::nullopt;
    return LibraryStart{read.document->root()["Date"].date(), std::move(*origin)};
}

LeftOutCounts countsOf(const ImportOrigin &origin)
{
    LeftOutCounts counts;
    for (std::size_t i = 0; i < leftOutReasonCount; ++i) {
        const std::string_view reason = textOf(LeftOutReason(i));
        for (const auto &[name, count] : origin.leftOut) {
            // Reasons are matched by their text, so the stored counts survive a new order of the
            // enumerators. A negative count from a damaged file would turn into a huge one in the
            // cast, hence the test for more than 0.
            if (name == QByteArrayView(reason.data(), qsizetype(reason.size())) && count > 0)
                counts.add(LeftOutReason(i), std::size_t(count));
        }
    }
    return counts;
}

// Whether the earlier import still holds the program's files as they are.
bool isCurrent(const LibraryStart &earlier, const PlayerLibrary &library,
               const std::vector<ImportedFile> &files, std::int64_t now)
{
    const ImportOrigin &origin = earlier.origin;
    // Raising playerImportVersion makes the next call import again even where the player's files
    // are unchanged.
    if (origin.version != playerImportVersion || origin.program != nameOf(library.player) ||
        origin.files != files)
        return false;
    // A date in the future, as after the clock was set back, is not current; without that test the
    // age would be negative and pass as young. At exactly 86400 seconds the import is too old. The
    // limit matters because "Recently Added" shifts with the time even when no file changes.
    return earlier.date <= now && now - earlier.date < importLifetime;
}

// The folder every song lies in, as a file URL ending in '/'; empty when
// they share none but the root.
QString commonFolderOf(const std::vector<PlayerSong> &songs)
{
    if (songs.empty())
        return {};
    // A view into the first song's location, so the songs must keep their locations until the
    // result is made.
    QStringView common(songs.front().location);
    for (const PlayerSong &song : songs) {
        qsizetype same = 0;
        const qsizetype most = std::min(common.size(), song.location.size());
        while (same < most && common[same] == song.location[same])
            ++same;
        common = common.left(same);
    }
    common = common.left(common.lastIndexOf(u'/') + 1);
    return common.size() > qsizetype(std::char_traits<char>::length("file:///")) ? common.toString()
                                                                                 : QString();
}

// Moves the location and tags out of `song`. Whatever needs them, such as the common folder and
// the look-up of earlier ids, has to come first.
TrackRecord recordOf(PlayerSong &song, std::int64_t trackID)
{
    TrackRecord record;
    record.trackID = trackID;
    record.location = std::move(song.location);
    record.tags = std::move(song.tags);
    record.file = song.file;
    record.dateAdded = song.dateAdded;
    record.playCount = song.playCount;
    record.rating = song.rating;
    return record;
}

// The playlist's indices count into the same song order as `trackIDs`; sorting or filtering either
// one alone would put wrong songs into the playlist.
PlaylistRecord playlistRecordOf(const PlayerPlaylist &playlist,
                                const std::vector<std::int64_t> &trackIDs)
{
    PlaylistRecord record{playlist.name, playlist.identity, {}, {}};
    record.trackIDs.reserve(playlist.songs.size());
    for (const std::size_t song : playlist.songs)
        record.trackIDs.push_back(trackIDs[song]);
    return record;
}

ImportOrigin originFor(const PlayerLibrary &library, std::vector<ImportedFile> files,
                       const PlayerLibraryContents &contents)
{
    // The two counts at the end stay 0 until writeLibrary knows how many playlists were made.
    ImportOrigin origin{
        nameOf(library.player), playerImportVersion, std::move(files), {}, {}, 0, 0};
    for (std::size_t i = 0; i < leftOutReasonCount; ++i) {
        const std::string_view reason = textOf(LeftOutReason(i));
        // Reasons with a count of 0 are stored as well; countsOf passes over them when reading
        // back.
        origin.leftOut.emplace_back(QByteArray(reason.data(), qsizetype(reason.size())),
                                    std::int64_t(contents.leftOut[LeftOutReason(i)]));
    }
    origin.problems = contents.problems;
    return origin;
}

// Writes `contents` as the library: every song a track (with its earlier
// id, if it had one), the program's playlists, then the made ones.
WriteOutcome writeLibrary(const QString &libraryFile, const PlayerLibrary &library,
                          PlayerLibraryContents &contents, const EarlierScan &earlier,
                          ImportOrigin origin, std::int64_t now, ImportCounts &counts,
                          QString *error)
{
    // Made before any record is taken from the songs, while they are still whole.
    const std::vector<PlayerPlaylist> made = madePlaylists(contents.songs, now);
    // The counts go to the caller's result before the save, so they are filled in even when it
    // fails.
    counts.tracks = contents.songs.size();
    counts.playlists = contents.playlists.size() + made.size();
    origin.trackCount = std::int64_t(counts.tracks);
    origin.playlistCount = std::int64_t(counts.playlists);
    const LibraryHeader header{commonFolderOf(contents.songs),
                               "player:" + nameOf(library.player).toUtf8() + ':' +
                                   QFileInfo(library.file).absoluteFilePath().toUtf8(),
                               now, earlier.playlistIDs, std::move(origin)};
    LibraryWriter writer(libraryFile, header);
    std::vector<std::int64_t> trackIDs(contents.songs.size());
    std::int64_t nextID = earlier.largestTrackID + 1;
    if (!earlier.tracks.empty()) {
        // Songs are looked up in slices of 4096, rounded up: 10000 songs give (10000 + 4095) /
        // 4096 = 3 pieces, the last from 8192 to 9999. Each piece writes only its own stretch of
        // `trackIDs` and merely reads the earlier tracks, so no lock is needed.
        constexpr std::size_t slice = 4096;
        forEachInParallel(
            (trackIDs.size() + slice - 1) / slice, workThreadCount(), [&](std::size_t piece) {
                const std::size_t end = std::min(trackIDs.size(), (piece + 1) * slice);
                for (std::size_t i = piece * slice; i < end; ++i) {
                    const auto found =
                        earlier.tracks.find(contents.songs[i].location.toStdString());
                    if (found != earlier.tracks.end())
                        trackIDs[i] = found->second["Track ID"].integer();
                }
            });
    }
    // A track that came again keeps its id; new ones take ids never used.
    for (std::int64_t &id : trackIDs) {
        // The ids start at 0, and a song not found before still has that. Handing out new ones in
        // a single pass after the parallel part makes them follow the song order: with 120 as the
        // largest earlier id, the first new songs get 121 and 122.
        if (id <= 0)
            id = nextID++;
    }
    // From here on the songs have lost their locations and tags; the playlists below need just the
    // indices and ids.
    for (std::size_t i = 0; i < contents.songs.size(); ++i)
        writer.addTrack(recordOf(contents.songs[i], trackIDs[i]));
    for (const PlayerPlaylist &playlist : contents.playlists)
        writer.addPlaylist(playlistRecordOf(playlist, trackIDs));
    for (const PlayerPlaylist &playlist : made)
        writer.addPlaylist(playlistRecordOf(playlist, trackIDs));
    return writer.save(error);
}

} // namespace

ImportResult importPlayerLibrary(const QString &file, const QString &libraryFile,
                                 std::optional<std::int64_t> now)
{
    QElapsedTimer clock;
    clock.start();
    // One moment serves the whole import: the age check, the reading, the made playlists and the
    // date written. A fixed `now` therefore makes the time-dependent parts repeatable.
    const std::int64_t at = now.value_or(QDateTime::currentSecsSinceEpoch());
    ImportResult result;
    result.libraryFile = libraryFile;
    result.source = QFileInfo(file).absoluteFilePath();
    const std::optional<PlayerLibrary> library = playerLibraryAt(file);
    if (!library) {
        result.error = QFileInfo(file).isFile()
                           ? QStringLiteral("%1 is the library of no music program Tonrix knows")
                                 .arg(QFileInfo(file).fileName())
                           : QStringLiteral("there is no file at ") + file;
        return result;
    }
    result.player = library->player;
    result.source = library->file;

    // Stamped before the player's library is read. If the player writes meanwhile, the stored
    // stamp is the older one, the next comparison fails and the change is picked up then.
    const std::vector<ImportedFile> files = filesOf(*library);
    if (const std::optional<LibraryStart> start = readLibraryStart(libraryFile);
        start && isCurrent(*start, *library, files, at)) {
        const ImportOrigin &origin = start->origin;
        result.outcome = ImportOutcome::Current;
        result.problems = origin.problems;
        // The stored counts are signed; a negative one from a damaged file becomes 0 here and not
        // an enormous unsigned number.
        result.counts.tracks = std::size_t(std::max<std::int64_t>(0, origin.trackCount));
        result.counts.playlists = std::size_t(std::max<std::int64_t>(0, origin.playlistCount));
        result.counts.leftOut = countsOf(origin);
        result.counts.seconds = double(clock.nsecsElapsed()) / 1e9;
        return result;
    }

    // The earlier library, for the ids it gave, is read while the program's is.
    EarlierScan earlier;
    // The thread writes `earlier` through a reference, so nothing may touch it before the join.
    // Nor may a return be put between the two: destroying a thread not yet joined ends the
    // program.
    std::thread earlierReader([&earlier, &libraryFile] { earlier = readEarlierScan(libraryFile); });
    PlayerLibraryContents contents = readContents(*library, at);
    earlierReader.join();
    result.problems = contents.problems;
    result.counts.leftOut = contents.leftOut;
    // Tested before a writer exists, so a player's library that cannot be read leaves the earlier
    // library file as it was. The problems and left-out counts are already in the result by then.
    if (!contents.error.isEmpty()) {
        result.error = contents.error;
        return result;
    }
    // originFor copies its counts and problems from `contents` as an argument, thus before
    // writeLibrary begins to move the songs out.
    switch (writeLibrary(libraryFile, *library, contents, earlier,
                         originFor(*library, files, contents), at, result.counts, &result.error)) {
    case WriteOutcome::Written:
        result.outcome = ImportOutcome::Written;
        break;
    case WriteOutcome::Stopped:
    case WriteOutcome::Failed:
        result.outcome = ImportOutcome::Failed;
        break;
    }
    result.counts.seconds = double(clock.nsecsElapsed()) / 1e9;
    return result;
}

PlayerLibraryCount countPlayerLibrarySongs(const QString &file)
{
    const std::optional<PlayerLibrary> library = playerLibraryAt(file);
    if (!library)
        return {0, QStringLiteral("no music program's library")};
    // Counts by reading the player's library in full, as an import would, so this takes about as
    // long as that reading. No library file is compared or written.
    const PlayerLibraryContents contents =
        readContents(*library, QDateTime::currentSecsSinceEpoch());
    return {contents.songs.size(), contents.error};
}

} // namespace library
