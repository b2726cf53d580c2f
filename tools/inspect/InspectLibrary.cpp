#include "tools/inspect/InspectCommands.h"

#include "Source/AppController.h"
#include "Source/GamePreferences.h"
#include "Source/ITunesLibraryPlace.h"
#include "Source/Playlist.h"
#include "Source/TrackFileCheck.h"

#include "library/FolderScan.h"
#include "library/LibraryTree.h"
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

// A string or integer as the file holds it; null when absent.
void writeJsonValue(std::ostream &out, plist::Value value)
{
    if (value.isString())
        plist::writeJsonString(out, value.string());
    else if (value.isInteger())
        out << value.integer();
    else
        out << "null";
}

bool isMaster(const Playlist &playlist)
{
    const plist::Value master = playlist.valueForUndefinedKey("Master");
    return master.isBoolean() && master.boolean();
}

void writePlaylist(std::ostream &out, const Playlist &playlist, const TrackFileCheck *files)
{
    out << "{\"name\": ";
    writeJsonValue(out, playlist.valueForUndefinedKey("Name"));
    out << ", \"id\": ";
    if (const std::optional<std::int64_t> id = playlist.playlistID())
        out << *id;
    else
        out << "null";
    out << ", \"master\": " << (isMaster(playlist) ? "true" : "false");
    out << ", \"tracks\": " << playlist.tracks().size();
    out << ", \"answers\": {";
    const char *separator = "";
    for (const std::string_view key : Playlist::answerKeys) {
        out << separator;
        plist::writeJsonString(out, key);
        out << ": " << playlist.distinctValueCount(key);
        separator = ", ";
    }
    out << "}, \"valid\": " << (playlist.validPlaylist() ? "true" : "false");
    out << ", \"title\": ";
    // The chooser's own title; with no translation loaded it is English.
    const QString title = AppController::titleForPlaylist(
        textOfValue(playlist.valueForUndefinedKey("Name")), playlist.tracks().size());
    plist::writeJsonString(out, title.toStdString());
    if (files) {
        // The game's own rule: a track shorter than the sample settings
        // allow is refused as too short, however its file stands.
        const PlaylistFileCounts counts =
            files->countsFor(playlist, GamePreferences::minimumTrackSeconds());
        out << ", \"playable\": " << counts.playable
            << ", \"refused\": {\"too short\": " << counts.tooShort
            << ", \"missing\": " << counts.missing << ", \"no file\": " << counts.noFile << '}';
    }
    out << '}';
}

void writeScan(std::ostream &out, const library::ScanCounts &counts)
{
    out << "\"scan\": {\"files\": " << counts.files << ", \"audio\": " << counts.audio
        << ", \"read\": " << counts.read << ", \"skipped\": " << counts.skipped
        << ", \"seconds\": " << counts.seconds << "}";
}

// Every track of the library as the model holds it, with the local file it
// resolves to.
void writeTracks(std::ostream &out, plist::Value tracks, const platform::LibraryPlace &place)
{
    out << "\"tracks\": [";
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::optional<Track> track = Track::trackWithDictionary(tracks.at(i));
        if (!track)
            continue;
        out << (i ? ",\n  " : "\n  ") << "{\"id\": ";
        writeJsonValue(out, track->valueForUndefinedKey("Track ID"));
        for (const auto &[name, key] :
             {std::pair("name", "Name"), std::pair("artist", "Artist"), std::pair("album", "Album"),
              std::pair("composer", "Composer"), std::pair("year", "Year"),
              std::pair("totalTime", "Total Time"), std::pair("location", "Location")}) {
            out << ", \"" << name << "\": ";
            writeJsonValue(out, track->valueForUndefinedKey(key));
        }
        out << ", \"path\": ";
        const QString path = platform::localPathForLocation(track->stringForKey("Location"), place);
        if (path.isEmpty())
            out << "null";
        else // a name that is no UTF-8 is shown as Latin-1
            plist::writeJsonString(
                out, library::displayName(platform::bytesOfFileName(path)).toStdString());
        out << '}';
    }
    out << (tracks.size() ? "\n]" : "]");
}

int fail(const std::string &text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

} // namespace

// tonrix-inspect library FILE_OR_FOLDER [--no-files] [--tracks]: every
// playlist the game would offer, as one JSON object on standard output. A
// folder is scanned into the same library file the game keeps for it.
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
    std::optional<library::ScanCounts> scan;
    if (QFileInfo(file).isDir()) {
        const library::ScanResult scanned =
            library::scanMusicFolder(file, library::libraryFileForFolder(file));
        if (!scanned.ok)
            return fail("the folder could not be scanned: " + scanned.error.toStdString());
        scan = scanned.counts;
        file = scanned.libraryFile;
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
        std::ostringstream out;
        out << "{\"playlists\": [";
        for (std::size_t i = 0; i < playlists.size(); ++i) {
            out << (i ? ",\n  " : "\n  ");
            writePlaylist(out, playlists[i], files ? &*files : nullptr);
        }
        out << (playlists.empty() ? "]" : "\n]");
        if (scan) {
            out << ",\n";
            writeScan(out, *scan);
        }
        if (listTracks) {
            out << ",\n";
            writeTracks(out, root["Tracks"], place);
        }
        out << "}\n";
        std::cout << out.str();
    } catch (const std::bad_alloc &) {
        return fail("iTunes music library could not be read");
    }
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
}
