/*
 * Turns the library file of a previous scan back into lookup tables, and a track of it back into a
 * record that can be written. Tracks, skipped files and playlist files are keyed by location, so a
 * rescan can compare what it finds with what was there. A file that cannot be opened or parsed
 * gives an empty result, not an error. Tracks are kept as values of the parsed document, which the
 * result carries with them.
 */
#include "library/EarlierScan.h"

#include "library/RegularFile.h"

#include "platform/FileNames.h"

#include <algorithm>

namespace library {

namespace {

std::string utf8(plist::Value value)
{
    return std::string(value.string());
}

QString text(plist::Value value)
{
    return QString::fromUtf8(value.string().data(), qsizetype(value.string().size()));
}

// Keeps a missing number apart from zero: a value that is no integer gives nothing, a stored 0
// gives 0.
std::optional<std::int64_t> integerIfAny(plist::Value value)
{
    return value.isInteger() ? std::optional(value.integer()) : std::nullopt;
}

void readTracks(EarlierScan &earlier, plist::Value tracks)
{
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const plist::Value track = tracks.at(i);
        const std::string location = utf8(track["Location"]);
        if (location.empty())
            continue;
        // When two tracks share a location, emplace keeps the first; the later one still counts
        // for largestTrackID.
        earlier.tracks.emplace(location, track);
        earlier.largestTrackID = std::max(earlier.largestTrackID, track["Track ID"].integer());
    }
}

void readPlaylists(EarlierScan &earlier, plist::Value playlists)
{
    for (std::size_t i = 0; i < playlists.size(); ++i) {
        const plist::Value playlist = playlists.at(i);
        earlier.playlistIDs.emplace(text(playlist["Playlist Persistent ID"]),
                                    playlist["Playlist ID"].integer());
        const plist::Value source = playlist[playlistFileKey];
        // A playlist without this dictionary leaves only its ID behind.
        if (source.isDict())
            earlier.playlistFiles.emplace(utf8(source["Location"]), stampOf(source));
    }
}

} // namespace

FileStamp stampOf(plist::Value dictionary)
{
    return {dictionary["Size"].integer(), dictionary["Date Modified"].date()};
}

EarlierScan readEarlierScan(const QString &libraryFile)
{
    EarlierScan earlier;
    // Read only while it is a regular file: a FIFO in its place would keep
    // the scan waiting for ever.
    const RegularFile::Opened opened = RegularFile::open(platform::bytesOfFileName(libraryFile));
    // Both early returns leave the document null, which is how the scan tells a first scan from a
    // rescan.
    if (!opened.file)
        return earlier;
    plist::ReadResult read = plist::readFile(opened.file->procPath().toStdString());
    if (!read || !read.document->root().isDict())
        return earlier;
    // Moved before the root is taken: read.document is null from here on, so the values below have
    // to come from the document `earlier` now holds.
    earlier.document = std::move(read.document);
    const plist::Value root = earlier.document->root();
    earlier.musicFolder = utf8(root["Music Folder"]);
    readTracks(earlier, root["Tracks"]);
    const plist::Value skipped = root[skippedFilesKey];
    for (std::size_t i = 0; i < skipped.size(); ++i)
        earlier.skipped.emplace(utf8(skipped.at(i)["Location"]), stampOf(skipped.at(i)));
    readPlaylists(earlier, root["Playlists"]);
    return earlier;
}

TrackRecord trackRecordOf(plist::Value track)
{
    TrackRecord record;
    record.trackID = track["Track ID"].integer();
    record.location = text(track["Location"]);
    TrackTags &tags = record.tags;
    tags.title = text(track["Name"]);
    tags.artist = text(track["Artist"]);
    tags.albumArtist = text(track["Album Artist"]);
    tags.album = text(track["Album"]);
    tags.composer = text(track["Composer"]);
    tags.genre = text(track["Genre"]);
    tags.year = std::int32_t(track["Year"].integer());
    tags.trackNumber = std::int32_t(track["Track Number"].integer());
    tags.discNumber = std::int32_t(track["Disc Number"].integer());
    tags.totalTime = track["Total Time"].integer();
    record.file = stampOf(track);
    // Without a stored date the record keeps the default it was made with.
    if (const plist::Value added = track["Date Added"]; added.isDate())
        record.dateAdded = added.date();
    record.playCount = integerIfAny(track["Play Count"]);
    record.rating = integerIfAny(track["Rating"]);
    return record;
}

} // namespace library
