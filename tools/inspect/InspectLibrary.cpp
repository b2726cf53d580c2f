#include "tools/inspect/InspectCommands.h"

#include "Source/AppController.h"
#include "Source/music/ITunesLibraryPlace.h"
#include "Source/music/Playlist.h"
#include "Source/music/TrackFileCheck.h"
#include "Source/startup/GamePreferences.h"

#include "library/FileLocations.h"
#include "library/FolderScan.h"
#include "library/importers/PlayerImport.h"
#include "library/importers/PlayerLibrary.h"
#include "platform/Bundle.h"
#include "platform/FileNames.h"
#include "platform/TrackLocation.h"
#include "plist/Plist.h"
#include "plist/PlistJson.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <new>
#include <sstream>

namespace {

using plist::JsonWriter;

// A string or integer as the file holds it; null when absent.
void writeStringOrInteger(JsonWriter &json, plist::Value value)
{
    // The type is tested before the value is taken. A value of another type, such as a boolean,
    // also comes out as null.
    if (value.isString())
        json.string(value.string());
    else if (value.isInteger())
        json.integer(value.integer());
    else
        json.null();
}

// False when the key is absent or holds something other than a boolean, so an integer 1 does not
// count.
bool isMaster(const Playlist &playlist)
{
    const plist::Value master = playlist.valueForUndefinedKey("Master");
    return master.isBoolean() && master.boolean();
}

// Writes one playlist as a complete object. `files` may be null, and then "playable" and "refused"
// are left out altogether rather than written as zero, so a reader can tell unchecked from none.
void writePlaylist(JsonWriter &json, const Playlist &playlist, const TrackFileCheck *files)
{
    json.beginObject().key("name");
    writeStringOrInteger(json, playlist.valueForUndefinedKey("Name"));
    json.key("id");
    if (const std::optional<std::int64_t> id = playlist.playlistID())
        json.integer(*id);
    else
        json.null();
    json.key("master").boolean(isMaster(playlist));
    json.key("tracks").integer(std::int64_t(playlist.tracks().size()));
    json.key("answers").beginObject();
    // The keys come from the model's own list, so one added there shows up here with no change.
    for (const std::string_view key : Playlist::answerKeys)
        json.key(key).integer(std::int64_t(playlist.distinctValueCount(key)));
    json.endObject().key("valid").boolean(playlist.validPlaylist());
    // The chooser's own title; with no translation loaded it is English.
    const QString title = AppController::titleForPlaylist(
        textOfValue(playlist.valueForUndefinedKey("Name")), playlist.tracks().size());
    json.key("title").string(title.toStdString());
    if (files) {
        // The game's own rule: a track shorter than the sample settings
        // allow is refused as too short, however its file stands.
        const PlaylistFileCounts counts =
            files->countsFor(playlist, GamePreferences::minimumTrackSeconds());
        // Sizes are cast to std::int64_t throughout, the type also used for the playlist's id.
        json.key("playable").integer(std::int64_t(counts.playable));
        json.key("refused")
            .beginObject()
            .key("too short")
            .integer(std::int64_t(counts.tooShort))
            .key("missing")
            .integer(std::int64_t(counts.missing))
            .key("no file")
            .integer(std::int64_t(counts.noFile))
            .endObject();
    }
    json.endObject();
}

// What the scan did; "skipped" names every reason, 0 or not, folders left
// out included.
void writeScan(JsonWriter &json, const library::ScanCounts &counts)
{
    json.key("scan")
        .beginObject()
        .key("files")
        .integer(std::int64_t(counts.files))
        .key("audio")
        .integer(std::int64_t(counts.audio))
        .key("read")
        .integer(std::int64_t(counts.read))
        .key("skipped")
        .beginObject();
    for (std::size_t i = 0; i < library::skipReasonCount; ++i) {
        const auto reason = library::SkipReason(i);
        json.key(library::textOf(reason)).integer(std::int64_t(counts.skipped[reason]));
    }
    json.endObject()
        .key("playlist files cut")
        .integer(std::int64_t(counts.playlistFilesCut))
        .key("rescan")
        .boolean(counts.rescan)
        .key("added")
        .integer(std::int64_t(counts.added))
        .key("updated")
        .integer(std::int64_t(counts.updated))
        .key("removed")
        .integer(std::int64_t(counts.removed))
        .key("seconds")
        .real(counts.seconds)
        .endObject();
}

// What the import of another program's library did; "skipped" names every
// reason a song was left out, 0 or not, and "problems" what could not be read.
void writeImport(JsonWriter &json, const library::ImportResult &result)
{
    json.key("import")
        .beginObject()
        .key("program")
        .string(result.player ? library::nameOf(*result.player).toStdString() : std::string())
        .key("source")
        .string(result.source.toStdString())
        .key("written")
        .boolean(result.written())
        .key("tracks")
        .integer(std::int64_t(result.counts.tracks))
        .key("playlists")
        .integer(std::int64_t(result.counts.playlists))
        .key("skipped")
        .beginObject();
    for (std::size_t i = 0; i < library::leftOutReasonCount; ++i) {
        const auto reason = library::LeftOutReason(i);
        json.key(library::textOf(reason)).integer(std::int64_t(result.counts.leftOut[reason]));
    }
    json.endObject().key("problems").beginArray(JsonWriter::Layout::Lines);
    for (const QString &problem : result.problems)
        json.string(problem.toStdString());
    json.endArray().key("seconds").real(result.counts.seconds).endObject();
}

// The files the scan did not take, each with its reason.
void writeSkippedFiles(JsonWriter &json, const std::vector<library::SkippedFile> &files)
{
    json.key("skippedFiles").beginArray(JsonWriter::Layout::Lines);
    for (const library::SkippedFile &file : files) {
        json.beginObject()
            .key("path")
            .string(library::displayName(file.path).toStdString())
            .key("reason")
            .string(library::textOf(file.reason))
            .endObject();
    }
    json.endArray();
}

// Every track of the library as the model holds it, with the local file it
// resolves to.
void writeTracks(JsonWriter &json, plist::Value tracks, const platform::LibraryPlace &place)
{
    json.key("tracks").beginArray(JsonWriter::Layout::Lines);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // An entry the model does not accept is passed over, so the array can be shorter than the
        // dictionary: three entries with one refused give two rows. `i` is only a position; the id
        // written is the track's own "Track ID".
        const std::optional<Track> track = Track::trackWithDictionary(tracks.at(i));
        if (!track)
            continue;
        json.beginObject().key("id");
        writeStringOrInteger(json, track->valueForUndefinedKey("Track ID"));
        // The first of each pair is the key written, the second the library's key, as "totalTime"
        // from "Total Time". A missing value is written as null, so every row has the same keys.
        for (const auto &[name, key] :
             {std::pair("name", "Name"), std::pair("artist", "Artist"), std::pair("album", "Album"),
              std::pair("composer", "Composer"), std::pair("year", "Year"),
              std::pair("totalTime", "Total Time"), std::pair("location", "Location")}) {
            json.key(name);
            writeStringOrInteger(json, track->valueForUndefinedKey(key));
        }
        json.key("path");
        const QString path = platform::localPathForLocation(track->stringForKey("Location"), place);
        if (path.isEmpty())
            json.null();
        else // a name that is no UTF-8 is shown as Latin-1
            json.string(library::displayName(platform::bytesOfFileName(path)).toStdString());
        json.endObject();
    }
    json.endArray();
}

// Returns the status so that a caller can report and leave in one statement. The text goes through
// "%s" because it may hold a file name with a percent sign in it.
int fail(const std::string &text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

} // namespace

// tonrix-inspect library FILE_OR_FOLDER [--no-files] [--tracks]: every
// playlist the game would offer, as one JSON object on standard output. A
// folder is scanned into the same library file the game keeps for it, and
// "scan" says what the scan did; with --tracks, the files it skipped and
// why follow the tracks. Another music program's library (rhythmdb.xml,
// its database) is imported into the library file the game keeps for it,
// and "import" says what the import did.
int inspectLibrary(const QStringList &arguments)
{
    QStringList files;
    bool lookAtFiles = true;
    bool listTracks = false;
    for (const QString &argument : arguments) {
        if (argument == u"--no-files")
            lookAtFiles = false;
        else if (argument == u"--tracks")
            listTracks = true;
        else
            files.append(argument);
    }
    if (files.size() != 1) {
        std::fputs("usage: tonrix-inspect library FILE_OR_FOLDER [--no-files] [--tracks]\n",
                   stderr);
        return 2;
    }
    QString file = files.first();
    std::optional<library::ScanResult> scan;
    std::optional<library::ImportResult> import;
    if (library::isPlayerLibraryFile(file)) {
        const std::optional<library::PlayerLibrary> player = library::playerLibraryAt(file);
        const QString source = player ? player->file : file;
        library::ImportResult imported =
            library::importPlayerLibrary(source, library::libraryFileForPlayerLibrary(source));
        if (!imported.ok())
            return fail("the library could not be imported: " + imported.error.toStdString());
        file = imported.libraryFile;
        import = std::move(imported);
    } else if (QFileInfo(file).isDir()) {
        library::ScanResult scanned =
            library::scanMusicFolder(file, library::libraryFileForFolder(file));
        if (!scanned.ok())
            return fail("the folder could not be scanned: " + scanned.error.toStdString());
        file = scanned.libraryFile;
        scan = std::move(scanned);
    }

    const plist::ReadResult result = plist::readFile(QFile::encodeName(file).toStdString());
    static const std::string notFound = "iTunes music library not found: ";
    if (!result)
        return fail(notFound +
                    (result.error.line > 0 ? result.error.toString() : result.error.message));
    const plist::Value root = result.document->root();
    if (!root.isDict())
        return fail(notFound + "the file's root is no dictionary");

    // The game's preferences decide which tracks are long enough.
    GamePreferences::registerDefaultsFromBundle(platform::Bundle::mainBundle());
    try {
        LibraryTracks tracks;
        const std::vector<Playlist> playlists =
            Playlist::playlistsWithLibrary(result.document, &tracks);
        const platform::LibraryPlace place = iTunesLibraryPlace(QFileInfo(file).absoluteFilePath(),
                                                                textOfValue(root["Music Folder"]));
        std::optional<TrackFileCheck> files;
        if (lookAtFiles) {
            files.emplace();
            files->start(std::move(tracks), place);
            files->waitForFinished();
        }
        // Built whole before it is printed: a library too large to show
        // prints nothing but the failure.
        std::ostringstream out;
        {
            JsonWriter json(out);
            json.beginObject().key("playlists").beginArray(JsonWriter::Layout::Lines);
            for (const Playlist &playlist : playlists)
                writePlaylist(json, playlist, files ? &*files : nullptr);
            json.endArray();
            if (scan)
                writeScan(json, scan->counts);
            if (import)
                writeImport(json, *import);
            if (listTracks)
                writeTracks(json, root["Tracks"], place);
            if (scan && listTracks)
                writeSkippedFiles(json, scan->skippedFiles);
            json.endObject().newLine();
        }
        std::cout << out.str();
    } catch (const std::bad_alloc &) {
        return fail("iTunes music library could not be read");
    }
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
}
