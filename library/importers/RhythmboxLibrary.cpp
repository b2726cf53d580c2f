#include "library/importers/RhythmboxLibrary.h"

#include "library/importers/RhythmboxQuery.h"
#include "library/importers/SongCollector.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cmath>

namespace library {

namespace {

// "rhythmdb.xml, line 12, column 3: Premature end of document."
QString faultOf(const QString &file, const QXmlStreamReader &reader)
{
    return QStringLiteral("%1, line %2, column %3: %4")
        .arg(QFileInfo(file).fileName())
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(reader.errorString());
}

std::uint64_t unsignedOf(const QString &text)
{
    bool ok = false;
    const qulonglong value = QStringView(text).trimmed().toULongLong(&ok);
    return ok ? value : 0;
}

double realOf(const QString &text)
{
    bool ok = false;
    const double value = QStringView(text).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Reads the children of the <entry> at whose start `reader` stands into
// `entry`, up to its end; false when the file ends or breaks inside it.
bool readEntry(QXmlStreamReader &reader, RhythmboxEntry &entry)
{
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        if (name == u"title")
            entry.title = text;
        else if (name == u"artist")
            entry.artist = text;
        else if (name == u"album")
            entry.album = text;
        else if (name == u"album-artist")
            entry.albumArtist = text;
        else if (name == u"composer")
            entry.composer = text;
        else if (name == u"genre")
            entry.genre = text;
        else if (name == u"comment")
            entry.comment = text;
        else if (name == u"location")
            entry.location = text;
        else if (name == u"media-type")
            entry.mediaType = text;
        else if (name == u"track-number")
            entry.trackNumber = unsignedOf(text);
        else if (name == u"disc-number")
            entry.discNumber = unsignedOf(text);
        else if (name == u"duration")
            entry.duration = unsignedOf(text);
        else if (name == u"file-size")
            entry.fileSize = unsignedOf(text);
        else if (name == u"mtime")
            entry.mtime = unsignedOf(text);
        else if (name == u"first-seen")
            entry.firstSeen = unsignedOf(text);
        else if (name == u"last-seen")
            entry.lastSeen = unsignedOf(text);
        else if (name == u"last-played")
            entry.lastPlayed = unsignedOf(text);
        else if (name == u"play-count")
            entry.playCount = unsignedOf(text);
        else if (name == u"bitrate")
            entry.bitrate = unsignedOf(text);
        else if (name == u"date")
            entry.date = unsignedOf(text);
        else if (name == u"rating")
            entry.rating = realOf(text);
        else if (name == u"beats-per-minute")
            entry.bpm = realOf(text);
        else if (name == u"hidden")
            entry.hidden = unsignedOf(text) != 0;
    }
    return !reader.hasError();
}

PlayerSong songOf(const RhythmboxEntry &entry)
{
    PlayerSong song;
    TrackTags &tags = song.tags;
    tags.title = entry.title;
    tags.artist = entry.artist;
    tags.albumArtist = entry.albumArtist;
    tags.album = entry.album;
    tags.composer = entry.composer;
    tags.genre = entry.genre;
    tags.year = yearOfRhythmboxDate(entry.date);
    tags.trackNumber = std::int32_t(std::min<std::uint64_t>(entry.trackNumber, 9999));
    tags.discNumber = std::int32_t(std::min<std::uint64_t>(entry.discNumber, 9999));
    tags.totalTime = std::int64_t(std::min<std::uint64_t>(entry.duration, 1u << 30)) * 1000;
    song.file = {std::int64_t(entry.fileSize), std::int64_t(entry.mtime)};
    if (entry.firstSeen > 0)
        song.dateAdded = std::int64_t(entry.firstSeen);
    song.playCount = std::int64_t(entry.playCount);
    if (entry.rating > 0)
        song.rating = std::clamp<std::int64_t>(std::llround(entry.rating * 20), 0, 100);
    return song;
}

// The songs of rhythmdb.xml, and beside them their entries as automatic
// playlists ask them.
struct RhythmboxSongs
{
    std::vector<RhythmboxEntry> entries; // one per song taken, in the same order
};

void readSongs(const QString &file, PlayerLibraryContents &contents, SongCollector &songs,
               RhythmboxSongs &entries)
{
    QFile handle(file);
    if (!handle.open(QIODevice::ReadOnly)) {
        contents.error =
            QStringLiteral("cannot open ") + file + QStringLiteral(": ") + handle.errorString();
        return;
    }
    QXmlStreamReader reader(&handle);
    if (!reader.readNextStartElement() || reader.name() != u"rhythmdb") {
        contents.error = reader.hasError() ? faultOf(file, reader)
                                           : file + QStringLiteral(" is no Rhythmbox library");
        return;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() != u"entry") {
            reader.skipCurrentElement();
            continue;
        }
        const bool song = reader.attributes().value(QLatin1String("type")) == u"song";
        if (!song) {
            reader.skipCurrentElement();
            continue;
        }
        RhythmboxEntry entry;
        if (!readEntry(reader, entry)) {
            // An entry cut off by the fault: what it held is not known.
            songs.leaveOut(LeftOutReason::Unreadable);
            break;
        }
        if (entry.hidden) {
            songs.leaveOut(LeftOutReason::Hidden);
            continue;
        }
        if (songs.add(songOf(entry), entry.location.toUtf8()))
            entries.entries.push_back(std::move(entry));
    }
    // Whatever follows the library's end is read too: there only damage
    // can stand.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        contents.problems.append(faultOf(file, reader));
}

RhythmboxSelection selectionOf(const QXmlStreamAttributes &attributes)
{
    RhythmboxSelection selection;
    // Rhythmbox takes the first limit of these that is set.
    const std::pair<const char *, RhythmboxSelection::Limit> limits[] = {
        {"limit-count", RhythmboxSelection::Limit::Count},
        {"limit", RhythmboxSelection::Limit::Count},
        {"limit-size", RhythmboxSelection::Limit::Size},
        {"limit-time", RhythmboxSelection::Limit::Time}};
    for (const auto &[name, limit] : limits) {
        const std::uint64_t value = attributes.value(QLatin1String(name)).toULongLong();
        if (value > 0) {
            selection.limit = limit;
            selection.limitValue = value;
            break;
        }
    }
    selection.sortKey = attributes.value(QLatin1String("sort-key")).toString();
    selection.descending = attributes.value(QLatin1String("sort-direction")).toInt() != 0;
    return selection;
}

class PlaylistReader
{
public:
    PlaylistReader(PlayerLibraryContents &contents, const SongCollector &songs,
                   const RhythmboxSongs &entries, std::int64_t now)
        : m_contents(contents), m_songs(songs), m_entries(entries), m_now(now)
    {
    }

    void read(const QString &file)
    {
        QFile handle(file);
        if (!handle.open(QIODevice::ReadOnly))
            return; // Rhythmbox makes it only once there is a playlist
        QXmlStreamReader reader(&handle);
        if (reader.readNextStartElement() && reader.name() == u"rhythmdb-playlists") {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"playlist")
                    readPlaylist(reader, file);
                else
                    reader.skipCurrentElement();
            }
        }
        if (reader.hasError())
            m_contents.problems.append(faultOf(file, reader));
    }

private:
    void readPlaylist(QXmlStreamReader &reader, const QString &file)
    {
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString();
        const QStringView type = attributes.value(QLatin1String("type"));
        PlayerPlaylist playlist{name, identityOf(name), {}};
        if (type == u"static") {
            while (reader.readNextStartElement()) {
                if (reader.name() != u"location") {
                    reader.skipCurrentElement();
                    continue;
                }
                const QString location = reader.readElementText();
                if (const std::optional<std::size_t> song = m_songs.find(location.toUtf8()))
                    playlist.songs.push_back(*song);
            }
            // A list cut short keeps the songs that stand before the fault.
            m_contents.playlists.push_back(std::move(playlist));
        } else if (type == u"automatic") {
            readAutomatic(reader, file, std::move(playlist), selectionOf(attributes));
        } else {
            reader.skipCurrentElement(); // the play queue, and kinds to come
        }
    }

    void readAutomatic(QXmlStreamReader &reader, const QString &file, PlayerPlaylist playlist,
                       const RhythmboxSelection &selection)
    {
        std::optional<RhythmboxQuery> query;
        QString why;
        while (reader.readNextStartElement()) {
            if (reader.name() == u"conjunction" && !query && why.isEmpty())
                query = RhythmboxQuery::read(reader, &why);
            else
                reader.skipCurrentElement();
        }
        if (reader.hasError())
            return; // its query is not known whole
        if (!isRhythmboxSortKey(selection.sortKey))
            why = QStringLiteral("its order \"%1\" is of no kind Tonrix knows")
                      .arg(selection.sortKey);
        if (!query || !why.isEmpty()) {
            m_contents.problems.append(
                QStringLiteral("%1: the automatic playlist \"%2\" is left out: %3")
                    .arg(QFileInfo(file).fileName(), playlist.name,
                         why.isEmpty() ? QStringLiteral("it has no query") : why));
            return;
        }
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < m_entries.entries.size(); ++i) {
            if (query->matches(m_entries.entries[i], m_now))
                found.push_back(i);
        }
        // The entries stand in the same order as the songs taken.
        playlist.songs = selectRhythmboxEntries(m_entries.entries, std::move(found), selection);
        m_contents.playlists.push_back(std::move(playlist));
    }

    // Rhythmbox knows its playlists by their names, which it keeps
    // distinct; a second of one name is told apart by its place.
    QByteArray identityOf(const QString &name)
    {
        const int seen = m_names[name]++;
        QByteArray identity = "rhythmbox-playlist:" + name.toUtf8();
        if (seen > 0)
            identity += '#' + QByteArray::number(seen);
        return identity;
    }

    PlayerLibraryContents &m_contents;
    const SongCollector &m_songs;
    const RhythmboxSongs &m_entries;
    std::int64_t m_now;
    std::map<QString, int> m_names;
};

} // namespace

QString rhythmboxPlaylistsFile(const QString &rhythmdb)
{
    return QFileInfo(rhythmdb).absolutePath() + QStringLiteral("/playlists.xml");
}

PlayerLibraryContents readRhythmboxLibrary(const QString &rhythmdb, std::int64_t now)
{
    PlayerLibraryContents contents;
    SongCollector songs(contents);
    RhythmboxSongs entries;
    readSongs(rhythmdb, contents, songs, entries);
    if (!contents.error.isEmpty())
        return contents;
    PlaylistReader(contents, songs, entries, now).read(rhythmboxPlaylistsFile(rhythmdb));
    return contents;
}

} // namespace library
