#include "tools/inspect/InspectCommands.h"

#include "Source/AppController.h"
#include "Source/Playlist.h"
#include "Source/TrackFileCheck.h"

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
    writeJsonValue(out, playlist.valueForUndefinedKey("Playlist ID"));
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
    if (files)
        out << ", \"playable\": " << files->countsFor(playlist).playable;
    out << '}';
}

int fail(const std::string &text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

} // namespace

// tonrix-inspect library FILE [--no-files]: every playlist the game would
// offer, as one JSON object on standard output.
int inspectLibrary(const QStringList &arguments)
{
    QStringList files;
    bool lookAtFiles = true;
    for (const QString &argument : arguments) {
        if (argument == u"--no-files")
            lookAtFiles = false;
        else
            files.append(argument);
    }
    if (files.size() != 1) {
        std::fputs("usage: tonrix-inspect library FILE [--no-files]\n", stderr);
        return 2;
    }
    const QString file = files.first();

    const plist::ReadResult result = plist::readFile(QFile::encodeName(file).toStdString());
    static const std::string notFound = "iTunes music library not found: ";
    if (!result)
        return fail(notFound +
                    (result.error.line > 0 ? result.error.toString() : result.error.message));
    const plist::Value root = result.document->root();
    if (!root.isDict())
        return fail(notFound + "the file's root is no dictionary");

    try {
        LibraryTracks tracks;
        const std::vector<Playlist> playlists =
            Playlist::playlistsWithLibrary(result.document, &tracks);
        std::optional<TrackFileCheck> files;
        if (lookAtFiles) {
            files.emplace();
            files->start(std::move(tracks),
                         platform::LibraryPlace{QFileInfo(file).absoluteFilePath(),
                                                textOfValue(root["Music Folder"])});
            files->waitForFinished();
        }
        std::ostringstream out;
        out << "{\"playlists\": [";
        for (std::size_t i = 0; i < playlists.size(); ++i) {
            out << (i ? ",\n  " : "\n  ");
            writePlaylist(out, playlists[i], files ? &*files : nullptr);
        }
        out << (playlists.empty() ? "]}\n" : "\n]}\n");
        std::cout << out.str();
    } catch (const std::bad_alloc &) {
        return fail("iTunes music library could not be read");
    }
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
}
