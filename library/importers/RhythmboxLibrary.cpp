#include "library/importers/RhythmboxLibrary.h"

#include "library/ParallelWork.h"
#include "library/importers/RhythmboxQuery.h"
#include "library/importers/SongCollector.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <QThread>

#include <algorithm>
#include <cmath>
#include <map>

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

// A piece of rhythmdb.xml that is read on its own: the first holds the
// file's head, the last its end, and those between are read inside a root
// element of their own. A large library is read in a few pieces at once.
struct Piece
{
    QByteArrayView bytes;
    bool first = true;
    bool last = true;
    qint64 linesBefore = 0; // in the file
};

// What a piece gave: its songs (their locations as the library writes
// them), their entries, and its fault.
struct PieceSongs
{
    std::vector<RhythmboxEntry> entries;
    std::vector<PlayerSong> songs; // one per entry
    LeftOutCounts leftOut;
    QString fault;
    bool isLibrary = true; // the first piece's root is <rhythmdb>
};

// A piece is at least this large, and there are at most maxPieces: the
// pieces depend on the file alone, whatever the machine reads them with.
constexpr qsizetype smallestPiece = 1 << 20;
constexpr qsizetype maxPieces = 8;

// Whether `at` begins an entry: "<entry " after nothing but white space
// since the markup before.
bool beginsEntry(QByteArrayView xml, qsizetype at)
{
    for (qsizetype before = at - 1; before >= 0; --before) {
        const char c = xml[before];
        if (c == '>')
            return true;
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return false;
}

std::vector<Piece> piecesOf(QByteArrayView xml)
{
    const std::size_t wanted =
        std::size_t(std::clamp(xml.size() / smallestPiece, qsizetype(1), maxPieces));
    // Markup that could hold "<entry " as no entry: such a file is read whole.
    if (wanted <= 1 || xml.indexOf("<!") >= 0)
        return {Piece{xml}};
    std::vector<qsizetype> starts{0};
    for (std::size_t k = 1; k < wanted; ++k) {
        qsizetype at =
            std::max(starts.back() + smallestPiece, xml.size() * qsizetype(k) / qsizetype(wanted));
        while ((at = xml.indexOf("<entry ", at)) >= 0 && !beginsEntry(xml, at))
            ++at;
        if (at < 0)
            break;
        starts.push_back(at);
    }
    std::vector<Piece> pieces;
    qint64 lines = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : xml.size();
        Piece piece{xml.sliced(starts[k], end - starts[k]), k == 0, k + 1 == starts.size(), lines};
        lines += piece.bytes.count('\n');
        pieces.push_back(piece);
    }
    return pieces;
}

// "rhythmdb.xml, line 12, column 3: Premature end of document.", counted in
// the whole file.
QString faultOf(const QString &fileName, const QXmlStreamReader &reader, const Piece &piece)
{
    qint64 column = reader.columnNumber();
    // What stands before the piece's first line: our own root element.
    if (!piece.first && reader.lineNumber() == 1)
        column -= qint64(std::char_traits<char>::length("<rhythmdb>"));
    return QStringLiteral("%1, line %2, column %3: %4")
        .arg(fileName)
        .arg(reader.lineNumber() + piece.linesBefore)
        .arg(column)
        .arg(reader.errorString());
}

PieceSongs readPiece(const Piece &piece, const QString &fileName)
{
    PieceSongs read;
    QXmlStreamReader reader;
    if (!piece.first)
        reader.addData(QByteArrayLiteral("<rhythmdb>"));
    reader.addData(QByteArray::fromRawData(piece.bytes.data(), piece.bytes.size()));
    if (!piece.last)
        reader.addData(QByteArrayLiteral("</rhythmdb>"));
    if (!reader.readNextStartElement() || reader.name() != u"rhythmdb") {
        read.isLibrary = false;
        if (reader.hasError())
            read.fault = faultOf(fileName, reader, piece);
        return read;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() != u"entry" ||
            reader.attributes().value(QLatin1String("type")) != u"song") {
            reader.skipCurrentElement(); // radio stations, podcasts, ignored files
            continue;
        }
        RhythmboxEntry entry;
        if (!readEntry(reader, entry)) {
            // An entry cut off by the fault: what it held is not known.
            read.leftOut.add(LeftOutReason::Unreadable);
            break;
        }
        if (entry.hidden) {
            read.leftOut.add(LeftOutReason::Hidden);
            continue;
        }
        PlayerSong song = songOf(entry);
        if (const std::optional<LeftOutReason> why =
                SongCollector::prepare(song, entry.location.toUtf8())) {
            read.leftOut.add(*why);
            continue;
        }
        read.songs.push_back(std::move(song));
        read.entries.push_back(std::move(entry));
    }
    // Whatever follows the library's end is read too: there only damage
    // can stand.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        read.fault = faultOf(fileName, reader, piece);
    return read;
}

void readSongs(const QString &file, PlayerLibraryContents &contents, SongCollector &songs,
               RhythmboxSongs &entries)
{
    QFile handle(file);
    if (!handle.open(QIODevice::ReadOnly)) {
        contents.error =
            QStringLiteral("cannot open ") + file + QStringLiteral(": ") + handle.errorString();
        return;
    }
    const QByteArray xml = handle.readAll();
    const QString fileName = QFileInfo(file).fileName();
    const std::vector<Piece> pieces = piecesOf(xml);
    std::vector<PieceSongs> read(pieces.size());
    forEachInParallel(pieces.size(), std::size_t(std::max(1, QThread::idealThreadCount())),
                      [&](std::size_t i) { read[i] = readPiece(pieces[i], fileName); });
    if (!read[0].isLibrary) {
        contents.error = read[0].fault.isEmpty() ? file + QStringLiteral(" is no Rhythmbox library")
                                                 : read[0].fault;
        return;
    }
    for (PieceSongs &piece : read) {
        for (std::size_t i = 0; i < leftOutReasonCount; ++i)
            contents.leftOut.add(LeftOutReason(i), piece.leftOut[LeftOutReason(i)]);
        for (std::size_t i = 0; i < piece.songs.size(); ++i) {
            if (songs.addPrepared(std::move(piece.songs[i])))
                entries.entries.push_back(std::move(piece.entries[i]));
        }
        if (!piece.fault.isEmpty())
            contents.problems.append(piece.fault);
    }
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
