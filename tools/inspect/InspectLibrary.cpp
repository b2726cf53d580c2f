#include "tools/inspect/InspectCommands.h"

#include "Source/AppController.h"
#include "Source/Playlist.h"

#include "platform/TrackLocation.h"
#include "plist/Plist.h"
#include "plist/PlistJson.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <new>
#include <sstream>
#include <unordered_map>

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

// Whether a track's "Location" gives an existing local file, asked once per
// track dictionary however many playlists list it.
class PlayableTracks
{
public:
    explicit PlayableTracks(platform::LibraryPlace place) : m_place(std::move(place)) {}

    bool isPlayable(const Track &track)
    {
        const auto [entry, added] = m_known.try_emplace(track.dictionary().node(), false);
        if (added) {
            const QString location = track.stringForKey("Location");
            entry->second =
                !location.isEmpty() && !platform::localPathForLocation(location, m_place).isEmpty();
        }
        return entry->second;
    }

private:
    platform::LibraryPlace m_place;
    std::unordered_map<std::uint32_t, bool> m_known;
};

void writePlaylist(std::ostream &out, const Playlist &playlist, PlayableTracks *playable)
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
    if (playable) {
        std::size_t count = 0;
        for (const Track &track : playlist.tracks())
            count += playable->isPlayable(track) ? 1 : 0;
        out << ", \"playable\": " << count;
    }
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
        const std::vector<Playlist> playlists = Playlist::playlistsWithLibrary(result.document);
        std::optional<PlayableTracks> playable;
        if (lookAtFiles) {
            playable.emplace(platform::LibraryPlace{QFileInfo(file).absoluteFilePath(),
                                                    textOfValue(root["Music Folder"])});
        }
        std::ostringstream out;
        out << "{\"playlists\": [";
        for (std::size_t i = 0; i < playlists.size(); ++i) {
            out << (i ? ",\n  " : "\n  ");
            writePlaylist(out, playlists[i], playable ? &*playable : nullptr);
        }
        out << (playlists.empty() ? "]}\n" : "\n]}\n");
        std::cout << out.str();
    } catch (const std::bad_alloc &) {
        return fail("iTunes music library could not be read");
    }
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
}
