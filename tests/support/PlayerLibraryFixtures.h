/*
 * Turns a vector of Song values into the files an importer reads, along two separate paths. The
 * XML path is made of functions that return text: entries and playlists are built piece by piece,
 * wrapped into a document as UTF-8 bytes, and put on disk by writeBytes. The SQLite path is
 * writeDatabase, which creates the chosen schema's tables through a FixtureDatabase and then fills
 * them from rows it has converted to that schema's units and markers for missing values. Both
 * writers report by string: empty for success, otherwise the error. Playlists in the databases
 * refer to songs by position, so the order of the song vector matters.
 */
#pragma once
// The libraries of other music programs, written here in each program's
// own format and schema from one table of songs, for the tests and the
// benchmarks of their import: Rhythmbox's rhythmdb.xml and playlists.xml,
// Strawberry's database (its present schema and an older one),
// Clementine's of schema 51 and Elisa's. No program is needed.

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <vector>

namespace playerfixtures {

// Zero numbers and null strings stand for values the song does not have. Each writer turns them
// into its own marker: a left-out element in Rhythmbox's XML, -1 for year, track and disc in the
// songs tables, NULL for those in Elisa's.
struct Song
{
    // For the title, null and empty differ: the songs tables get NULL for a null title and an
    // empty text for an empty one. Elisa's Title column is NOT NULL, so both become an empty text
    // there.
    QString title, artist, album, albumArtist, composer, genre;
    int year = 0, track = 0, disc = 0;
    // Whole seconds here; Rhythmbox's entry keeps them, Elisa's rows hold milliseconds and the
    // songs tables nanoseconds.
    std::int64_t seconds = 200;
    // A name that is not valid UTF-8 keeps its exact bytes only in rhythmboxUri; the other writers
    // decode it as UTF-8 first, which replaces the invalid bytes.
    QByteArray path;  // the file, in the system's bytes
    // Null means that the location is made from the path. A string that is empty but not null
    // replaces the path too, and so gives a song with an empty location.
    QString location; // in place of the path's: another scheme, or nothing
    // Four stars become 4.000000 in Rhythmbox, 0.8 in the songs tables and 8 in Elisa.
    double stars = 0; // 0 to 5
    int plays = 0;
    std::int64_t added = 0; // seconds since 1970; 0 for none
    // Elisa's rows have no column for this, so it has no effect there.
    bool hidden = false;    // hidden in Rhythmbox, unavailable in the others
    // Only fills cue_path in the songs tables, with one fixed sheet name; the beginning column
    // keeps its default of 0.
    bool cueTrack = false;  // one of a cue sheet's tracks
};

// A playlist of the songs at these indices.
struct Playlist
{
    QString name;
    // Positions in the song vector given to writeDatabase, which does not check their range. A
    // position may appear twice and then gives two items.
    std::vector<std::size_t> songs;
};

// Serves both element text and attribute values. The single quote is left alone, which holds as
// long as attributes are written in double quotes, as they are here.
inline QString xmlEscaped(QString text)
{
    // The ampersand has to go first: replaced last, it would also change the ampersands that the
    // other three replacements have just put in.
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"));
}

// The URI as GLib makes it of a file name's bytes.
inline QString rhythmboxUri(const QByteArray &path)
{
    return QStringLiteral("file://") +
           QString::fromLatin1(path.toPercentEncoding("/!$&'()*+,;=:@"));
}

// The file URL, encoded, as Qt's programs store it.
inline QString encodedUrl(const Song &song)
{
    // Tests for null, not for empty, so that a deliberately empty location is passed on. It is
    // returned unchanged, without any encoding.
    if (!song.location.isNull())
        return song.location;
    return QString::fromLatin1(QUrl::fromLocalFile(QString::fromUtf8(song.path)).toEncoded());
}

// Rhythmbox's Julian day (GLib's: day 1 is the first of January of the year 1)
// of the first of July of `year`.
inline std::int64_t rhythmboxDate(int year)
{
    // QDate counts the first of January of the year 1 as day 1721426, so the subtraction makes it
    // day 1. The first of July 2000 is 2451727 there and 730302 here.
    return QDate(year, 7, 1).toJulianDay() - 1721425;
}

// One song as an entry element. Everything goes through the two helpers below, so a value the song
// lacks leaves its element out instead of writing an empty one.
inline QString rhythmboxEntry(const Song &song)
{
    QString entry = QStringLiteral("  <entry type=\"song\">\n");
    // Drops empty values and escapes the rest, so callers pass plain text. Both arguments go into
    // one arg() call, which substitutes in a single pass: a title that itself contains %1 stays as
    // it is.
    const auto add = [&](const char *element, const QString &value) {
        if (!value.isEmpty())
            entry +=
                QStringLiteral("    <%1>%2</%1>\n").arg(QLatin1String(element), xmlEscaped(value));
    };
    // Zero counts as missing and writes nothing, so play-count is absent for a song that was not
    // played.
    const auto number = [&](const char *element, std::int64_t value) {
        if (value != 0)
            add(element, QString::number(value));
    };
    add("title", song.title);
    add("genre", song.genre);
    add("artist", song.artist);
    add("album", song.album);
    number("track-number", song.track);
    number("disc-number", song.disc);
    number("duration", song.seconds);
    // Song has no field for the size, the modification time, the last sighting, the bitrate or the
    // media type, so these are the same in each entry.
    number("file-size", 4000000);
    // Because add drops empty values, a location that is set but empty gives an entry with no
    // location element at all.
    add("location", song.location.isNull() ? rhythmboxUri(song.path) : song.location);
    number("mtime", 1600000000);
    number("first-seen", song.added);
    number("last-seen", 1700000000);
    number("play-count", song.plays);
    // Written with six decimals, so 3.5 stars read 3.500000; an unrated song has no rating
    // element.
    if (song.stars > 0)
        add("rating", QString::number(song.stars, 'f', 6));
    number("bitrate", 192);
    // The year 0 is not a valid QDate, so it must not reach rhythmboxDate; the 0 passed instead
    // makes number leave the element out.
    number("date", song.year > 0 ? rhythmboxDate(song.year) : 0);
    add("media-type", QStringLiteral("audio/mpeg"));
    add("album-artist", song.albumArtist);
    add("composer", song.composer);
    if (song.hidden)
        add("hidden", QStringLiteral("1"));
    return entry + QStringLiteral("  </entry>\n");
}

// rhythmdb.xml: the songs, with `extra` (other entries) after them.
inline QByteArray rhythmdbXml(const std::vector<Song> &songs, const QString &extra = {})
{
    // The extra text goes in as it stands, without escaping, so it has to be complete, well-formed
    // entries.
    QString text = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                                  "<rhythmdb version=\"2.0\">\n");
    for (const Song &song : songs)
        text += rhythmboxEntry(song);
    // The declaration names no encoding, which in XML means UTF-8, so the bytes have to be made
    // with toUtf8.
    return (text + extra + QStringLiteral("</rhythmdb>\n")).toUtf8();
}

// A static playlist of playlists.xml.
inline QString rhythmboxStaticPlaylist(const QString &name, const QStringList &locations)
{
    // The name sits in a double-quoted attribute, which is why xmlEscaped also has to replace the
    // double quote.
    QString text = QStringLiteral("  <playlist name=\"%1\" show-browser=\"false\" "
                                  "browser-position=\"180\" search-type=\"search-match\" "
                                  "type=\"static\">\n")
                       .arg(xmlEscaped(name));
    // Expects plain URIs, such as rhythmboxUri returns, and escapes them here; one that was
    // escaped already would be escaped twice. To match a song, the URI must equal the one in that
    // song's entry.
    for (const QString &location : locations)
        text += QStringLiteral("    <location>%1</location>\n").arg(xmlEscaped(location));
    return text + QStringLiteral("  </playlist>\n");
}

// An automatic playlist of playlists.xml: `conditions` inside the query's
// conjunction for songs, `attributes` its limit and sort.
inline QString rhythmboxAutomaticPlaylist(const QString &name, const QString &conditions,
                                          const QString &attributes = {})
{
    // Only the name is escaped. The conditions and attributes are inserted as raw XML, and the
    // conditions should end with a line break, since the closing tag follows them directly. With
    // no attributes a space remains before the bracket, which XML allows.
    return QStringLiteral("  <playlist name=\"%1\" show-browser=\"true\" browser-position=\"180\" "
                          "search-type=\"search-match\" type=\"automatic\" %2>\n"
                          "    <conjunction>\n"
                          "      <equals prop=\"type\">song</equals>\n"
                          "      <subquery>\n"
                          "        <conjunction>\n%3"
                          "        </conjunction>\n"
                          "      </subquery>\n"
                          "    </conjunction>\n"
                          "  </playlist>\n")
        .arg(xmlEscaped(name), attributes, conditions);
}

// Wraps playlists already rendered by the two functions above. An empty play queue is added each
// time, so a reader also meets a playlist that is neither static nor automatic, even when the
// argument is empty.
inline QByteArray rhythmboxPlaylistsXml(const QString &playlists)
{
    return (QStringLiteral("<?xml version=\"1.0\"?>\n<rhythmdb-playlists>\n") + playlists +
            QStringLiteral("  <playlist name=\"Play Queue\" type=\"queue\"/>\n"
                           "</rhythmdb-playlists>\n"))
        .toUtf8();
}

// Returns an empty string on success and a message with the path on failure.
inline QString writeBytes(const QString &path, const QByteArray &bytes)
{
    // The result is not looked at: if the folder cannot be made, opening the file below fails and
    // reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Opening for writing only empties an existing file, so nothing of an earlier fixture remains.
    // A write that takes fewer bytes than given counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QStringLiteral("cannot write ") + path;
    return {};
}

// --- The databases ------------------------------------------------------------

enum class Schema
{
    StrawberryCurrent, // schema 23, as Strawberry 1.2 writes it
    StrawberryOld,     // schema 10: no ratings yet, nor lastseen, fingerprints or art flags
    Clementine51,
    Elisa
};

// A connection for writing a fixture, closed and removed with the object.
class FixtureDatabase
{
public:
    // Each object takes a new number for its connection name, because Qt replaces an existing
    // connection when another is added under the same name.
    explicit FixtureDatabase(const QString &file)
        : m_name(QStringLiteral("fixture-%1").arg(next()++))
    {
        // SQLite creates a missing database file but not the folder it should lie in.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        database.setDatabaseName(file);
        // A failed open does not throw. The error is kept, and run and insert then refuse to work,
        // so the caller can look at error() once at the end.
        if (!database.open())
            m_error = database.lastError().text();
    }
    ~FixtureDatabase()
    {
        {
            // The inner block ends this handle's life before removeDatabase, which warns about a
            // connection still in use while any handle to it exists. The false keeps Qt from
            // opening the connection just to close it.
            QSqlDatabase database = QSqlDatabase::database(m_name, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Two objects with the same name would both close and remove the one connection.
    FixtureDatabase(const FixtureDatabase &) = delete;
    FixtureDatabase &operator=(const FixtureDatabase &) = delete;

    // Looks the connection up by name and does not try to open it again. Copies of the handle
    // should be gone before this object is, for the reason given in the destructor.
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    // Runs each statement; the first failure is kept in error().
    bool run(const QStringList &statements)
    {
        QSqlQuery query(database());
        for (const QString &statement : statements) {
            // Tested before each statement, so an error from opening, from an earlier call or from
            // the statement just run stops the rest. After a failed insert even a COMMIT is
            // therefore not executed.
            if (!m_error.isEmpty())
                return false;
            if (!query.exec(statement))
                m_error = query.lastError().text() + QStringLiteral(" in: ") + statement;
        }
        // With an empty list this still tells whether anything failed before.
        return m_error.isEmpty();
    }
    // Runs `statement` once for each row of values.
    bool insert(const QString &statement, const std::vector<QVariantList> &rows)
    {
        if (!m_error.isEmpty())
            return false;
        // Prepared once and bound again for each row. The statement is prepared even when there
        // are no rows, so its tables and columns must exist in any case.
        QSqlQuery query(database());
        if (!query.prepare(statement)) {
            m_error = query.lastError().text() + QStringLiteral(" in: ") + statement;
            return false;
        }
        for (const QVariantList &row : rows) {
            // Values are bound by position from 0, so a row must follow the order of the
            // statement's placeholders and have as many values.
            for (int i = 0; i < row.size(); ++i)
                query.bindValue(i, row[i]);
            // Stops at the first row that fails; rows inserted before it stay in the transaction
            // still open.
            if (!query.exec()) {
                m_error = query.lastError().text() + QStringLiteral(" in: ") + statement;
                return false;
            }
        }
        return true;
    }
    // Empty as long as everything has succeeded since the constructor.
    const QString &error() const { return m_error; }

private:
    // One counter for the whole process, atomic so that fixtures made on several threads at once
    // get different names.
    static std::atomic<int> &next()
    {
        static std::atomic<int> counter{0};
        return counter;
    }

    // The key to the connection in Qt's registry. The connection itself is not a member, since a
    // member would still hold it while the destructor removes it.
    QString m_name;
    // Set by the first failure and not cleared or overwritten afterwards.
    QString m_error;
};

// The table songs of Strawberry's present schema, and the columns its
// schema 10 did not have yet.
inline const QStringList &strawberrySongColumns()
{
    // Each string is a full column definition whose first word is the column's name; the filter
    // for schema 10 depends on that. The order is free as far as writeDatabase goes, because its
    // INSERT names the columns it fills.
    static const QStringList columns = {
        QStringLiteral("title TEXT"),
        QStringLiteral("titlesort TEXT"),
        QStringLiteral("album TEXT"),
        QStringLiteral("albumsort TEXT"),
        QStringLiteral("artist TEXT"),
        QStringLiteral("artistsort TEXT"),
        QStringLiteral("albumartist TEXT"),
        QStringLiteral("albumartistsort TEXT"),
        QStringLiteral("track INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("disc INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("year INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("originalyear INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("genre TEXT"),
        QStringLiteral("compilation INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("composer TEXT"),
        QStringLiteral("composersort TEXT"),
        QStringLiteral("performer TEXT"),
        QStringLiteral("performersort TEXT"),
        QStringLiteral("grouping TEXT"),
        QStringLiteral("comment TEXT"),
        QStringLiteral("lyrics TEXT"),
        QStringLiteral("artist_id TEXT"),
        QStringLiteral("album_id TEXT"),
        QStringLiteral("song_id TEXT"),
        QStringLiteral("beginning INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("length INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("bitrate INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("samplerate INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("bitdepth INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("source INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("directory_id INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("url TEXT NOT NULL"),
        QStringLiteral("filetype INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("filesize INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("mtime INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("ctime INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("unavailable INTEGER DEFAULT 0"),
        QStringLiteral("fingerprint TEXT"),
        QStringLiteral("playcount INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("skipcount INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("lastplayed INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("lastseen INTEGER NOT NULL DEFAULT -1"),
        QStringLiteral("compilation_detected INTEGER DEFAULT 0"),
        QStringLiteral("compilation_on INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("compilation_off INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("compilation_effective INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("art_embedded INTEGER DEFAULT 0"),
        QStringLiteral("art_automatic TEXT"),
        QStringLiteral("art_manual TEXT"),
        QStringLiteral("art_unset INTEGER DEFAULT 0"),
        QStringLiteral("effective_albumartist TEXT"),
        QStringLiteral("effective_originalyear INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("cue_path TEXT"),
        QStringLiteral("rating INTEGER DEFAULT -1"),
        QStringLiteral("acoustid_id TEXT"),
        QStringLiteral("acoustid_fingerprint TEXT"),
        QStringLiteral("musicbrainz_album_artist_id TEXT"),
        QStringLiteral("musicbrainz_artist_id TEXT"),
        QStringLiteral("musicbrainz_original_artist_id TEXT"),
        QStringLiteral("musicbrainz_album_id TEXT"),
        QStringLiteral("musicbrainz_original_album_id TEXT"),
        QStringLiteral("musicbrainz_recording_id TEXT"),
        QStringLiteral("musicbrainz_track_id TEXT"),
        QStringLiteral("musicbrainz_disc_id TEXT"),
        QStringLiteral("musicbrainz_release_group_id TEXT"),
        QStringLiteral("musicbrainz_work_id TEXT"),
        QStringLiteral("ebur128_integrated_loudness_lufs REAL"),
        QStringLiteral("ebur128_loudness_range_lu REAL"),
        QStringLiteral("bpm REAL"),
        QStringLiteral("mood TEXT"),
        QStringLiteral("initial_key TEXT")};
    return columns;
}

// Takes the whole definition from the list above, not the bare name.
inline bool isNewerThanStrawberry10(const QString &column)
{
    static const QStringList newer = {QStringLiteral("titlesort"),
                                      QStringLiteral("albumsort"),
                                      QStringLiteral("artistsort"),
                                      QStringLiteral("albumartistsort"),
                                      QStringLiteral("composersort"),
                                      QStringLiteral("performersort"),
                                      QStringLiteral("fingerprint"),
                                      QStringLiteral("lastseen"),
                                      QStringLiteral("art_embedded"),
                                      QStringLiteral("art_unset"),
                                      QStringLiteral("rating"),
                                      QStringLiteral("acoustid_id"),
                                      QStringLiteral("acoustid_fingerprint"),
                                      QStringLiteral("ebur128_integrated_loudness_lufs"),
                                      QStringLiteral("ebur128_loudness_range_lu"),
                                      QStringLiteral("bpm"),
                                      QStringLiteral("mood"),
                                      QStringLiteral("initial_key")};
    // The text before the first space is the name, so "rating INTEGER DEFAULT -1" is compared as
    // "rating". Whole names are compared, which keeps title although titlesort is newer; the
    // MusicBrainz columns are matched by their common prefix instead.
    return newer.contains(column.section(u' ', 0, 0)) ||
           column.startsWith(QStringLiteral("musicbrainz_"));
}

inline QString strawberrySchemaSql(bool old)
{
    QStringList columns;
    for (const QString &column : strawberrySongColumns()) {
        // Drops the newer columns and keeps the others in their order. With old set there is no
        // rating column, so writeDatabase must leave the rating out of its INSERT as well.
        if (!old || !isNewerThanStrawberry10(column))
            columns.append(column);
    }
    return QStringLiteral("CREATE TABLE songs (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(")");
}

inline QStringList strawberryOtherTables(bool old)
{
    // The version written has to agree with the columns: 10 goes without the dynamic playlist
    // columns and the items' uuid, 23 with them. The url of an item is NOT NULL in both, so
    // writeDatabase stores an empty text there.
    return {
        QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(old ? 10 : 23),
        QStringLiteral("CREATE TABLE directories (path TEXT NOT NULL, subdirs INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE playlists (name TEXT NOT NULL, "
                       "last_played INTEGER NOT NULL DEFAULT -1, "
                       "ui_order INTEGER NOT NULL DEFAULT 0, special_type TEXT, ui_path TEXT, "
                       "is_favorite INTEGER NOT NULL DEFAULT 0%1)")
            .arg(old ? QString()
                     : QStringLiteral(", dynamic_playlist_type INTEGER, "
                                      "dynamic_playlist_backend TEXT, "
                                      "dynamic_playlist_data BLOB")),
        QStringLiteral("CREATE TABLE playlist_items (playlist INTEGER NOT NULL, "
                       "type INTEGER NOT NULL DEFAULT 0, %1collection_id INTEGER, "
                       "playlist_url TEXT, title TEXT, album TEXT, artist TEXT, "
                       "albumartist TEXT, track INTEGER, disc INTEGER, year INTEGER, "
                       "genre TEXT, length INTEGER, url TEXT NOT NULL, playcount INTEGER "
                       "DEFAULT 0, unavailable INTEGER DEFAULT 0)")
            .arg(old ? QString() : QStringLiteral("uuid TEXT, "))};
}

// Clementine's tables at schema 51, the columns as its migrations leave them.
inline QStringList clementineTables()
{
    // In songs, directory, filename, mtime, ctime and filesize are NOT NULL without a default, so
    // an INSERT has to name all five. The type of a playlist item is text here, where Strawberry's
    // is a number.
    return {
        QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO schema_version (version) VALUES (51)"),
        QStringLiteral("CREATE TABLE directories (path TEXT NOT NULL, subdirs INTEGER NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE songs (title TEXT, album TEXT, artist TEXT, albumartist TEXT, "
            "composer TEXT, track INTEGER, disc INTEGER, bpm REAL, year INTEGER, genre TEXT, "
            "comment TEXT, compilation INTEGER, length INTEGER, bitrate INTEGER, "
            "samplerate INTEGER, directory INTEGER NOT NULL, filename TEXT NOT NULL, "
            "mtime INTEGER NOT NULL, ctime INTEGER NOT NULL, filesize INTEGER NOT NULL, "
            "sampler INTEGER NOT NULL DEFAULT 0, art_automatic TEXT, art_manual TEXT, "
            "filetype INTEGER NOT NULL DEFAULT 0, playcount INTEGER NOT NULL DEFAULT 0, "
            "lastplayed INTEGER, rating INTEGER, forced_compilation_on INTEGER NOT NULL "
            "DEFAULT 0, forced_compilation_off INTEGER NOT NULL DEFAULT 0, "
            "effective_compilation NOT NULL DEFAULT 0, skipcount INTEGER NOT NULL DEFAULT 0, "
            "score INTEGER NOT NULL DEFAULT 0, beginning INTEGER NOT NULL DEFAULT 0, "
            "cue_path TEXT, unavailable INTEGER DEFAULT 0, effective_albumartist TEXT, "
            "etag TEXT, performer TEXT, grouping TEXT, lyrics TEXT, originalyear INTEGER, "
            "effective_originalyear INTEGER)"),
        QStringLiteral("CREATE TABLE playlists (name TEXT NOT NULL, last_played INTEGER NOT NULL "
                       "DEFAULT -1, ui_order INTEGER NOT NULL DEFAULT 0, dynamic_playlist_type "
                       "TEXT, dynamic_playlist_data BLOB, dynamic_playlist_backend TEXT DEFAULT "
                       "'songs', special_type TEXT, ui_path TEXT, is_favorite INTEGER NOT NULL "
                       "DEFAULT 0)"),
        QStringLiteral("CREATE TABLE playlist_items (playlist INTEGER NOT NULL, type TEXT NOT "
                       "NULL, library_id INTEGER, url TEXT, title TEXT, artist TEXT, album TEXT, "
                       "length INTEGER, radio_service TEXT, beginning INTEGER, cue_path TEXT, "
                       "albumartist TEXT, composer TEXT, track INTEGER, disc INTEGER, bpm REAL, "
                       "year INTEGER, genre TEXT, comment TEXT, compilation INTEGER, "
                       "bitrate INTEGER, samplerate INTEGER, directory INTEGER, filename TEXT, "
                       "mtime INTEGER, ctime INTEGER, filesize INTEGER, sampler INTEGER NOT NULL "
                       "DEFAULT 0, art_automatic TEXT, art_manual TEXT, filetype INTEGER NOT NULL "
                       "DEFAULT 0, playcount INTEGER NOT NULL DEFAULT 0, lastplayed INTEGER, "
                       "rating INTEGER, forced_compilation_on INTEGER NOT NULL DEFAULT 0, "
                       "forced_compilation_off INTEGER NOT NULL DEFAULT 0, effective_compilation "
                       "NOT NULL DEFAULT 0, skipcount INTEGER NOT NULL DEFAULT 0, score INTEGER "
                       "NOT NULL DEFAULT 0)")};
}

// Elisa's tables (schema 17: Tracks, TracksData and the names they refer to).
inline QStringList elisaTables()
{
    // Tracks and TracksData belong together by FileName, which is unique in each, so two songs
    // with the same location make the insert fail. There are no playlist tables, and the Artists
    // table stays empty, since Tracks holds the names themselves.
    return {
        QStringLiteral("CREATE TABLE DatabaseVersion (Version INTEGER PRIMARY KEY NOT NULL "
                       "default 0)"),
        QStringLiteral("INSERT INTO DatabaseVersion (Version) VALUES (17)"),
        QStringLiteral("CREATE TABLE Artists (ID INTEGER PRIMARY KEY NOT NULL, Name VARCHAR(55) "
                       "NOT NULL, UNIQUE (Name))"),
        QStringLiteral("CREATE TABLE TracksData (FileName VARCHAR(255) NOT NULL, "
                       "FileModifiedTime DATETIME NOT NULL, ImportDate INTEGER NOT NULL, "
                       "FirstPlayDate INTEGER, LastPlayDate INTEGER, PlayCounter INTEGER NOT "
                       "NULL, PRIMARY KEY (FileName))"),
        QStringLiteral("CREATE TABLE Tracks (ID INTEGER PRIMARY KEY AUTOINCREMENT, FileName "
                       "VARCHAR(255) NOT NULL, Priority INTEGER NOT NULL, Title VARCHAR(85) NOT "
                       "NULL, ArtistName VARCHAR(55), AlbumTitle VARCHAR(55), AlbumArtistName "
                       "VARCHAR(55), AlbumPath VARCHAR(255), TrackNumber INTEGER, DiscNumber "
                       "INTEGER, Duration INTEGER NOT NULL, Rating INTEGER NOT NULL DEFAULT 0, "
                       "Genre VARCHAR(55), Composer VARCHAR(55), Lyricist VARCHAR(55), Comment "
                       "VARCHAR(255), Year INTEGER, Channels INTEGER, BitRate INTEGER, SampleRate "
                       "INTEGER, HasEmbeddedCover BOOLEAN NOT NULL, UNIQUE (FileName))")};
}

// For Elisa's optional names: null and empty both become NULL, unlike the title, whose column does
// not allow it.
inline QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Writes the songs and playlists in the schema's tables, in one
// transaction (the programs write thousands of rows as quickly).
inline QString writeDatabase(const QString &file, Schema schema, const std::vector<Song> &songs,
                             const std::vector<Playlist> &playlists = {})
{
    // Starts from no file, because CREATE TABLE would fail on tables left by an earlier run, and
    // because the playlist items count on row IDs that begin at 1.
    QFile::remove(file);
    FixtureDatabase fixture(file);
    const bool strawberry = schema == Schema::StrawberryCurrent || schema == Schema::StrawberryOld;
    const bool old = schema == Schema::StrawberryOld;
    // Without a surrounding transaction SQLite would commit each INSERT by itself. The results of
    // the calls from here on are not tested, since the fixture keeps the first error and skips
    // what follows it.
    fixture.run({QStringLiteral("BEGIN")});
    if (strawberry)
        fixture.run(QStringList{strawberrySchemaSql(old)} + strawberryOtherTables(old));
    else if (schema == Schema::Clementine51)
        fixture.run(clementineTables());
    else
        fixture.run(elisaTables());

    // One row per song, for Tracks or songs depending on the schema; dataRows is filled for Elisa
    // only.
    std::vector<QVariantList> rows;
    std::vector<QVariantList> dataRows;
    for (const Song &song : songs) {
        const QString url = encodedUrl(song);
        // The values follow the column list of the Tracks INSERT below. Missing numbers become
        // NULL, a length of 200 seconds is stored as 200000 milliseconds, and the rating counts
        // half stars, so 3.5 stars are 7.
        if (schema == Schema::Elisa) {
            // Elisa keeps the URL as QUrl::toString() gives it: not encoded.
            const QString plain = song.location.isNull()
                                      ? QUrl::fromLocalFile(QString::fromUtf8(song.path)).toString()
                                      : song.location;
            // Elisa names a song without a title after its file itself.
            rows.push_back(
                {plain, 1, song.title.isNull() ? QStringLiteral("") : song.title,
                 textOrNull(song.artist), textOrNull(song.album), textOrNull(song.albumArtist),
                 song.track > 0 ? QVariant(song.track) : QVariant(),
                 song.disc > 0 ? QVariant(song.disc) : QVariant(), qlonglong(song.seconds * 1000),
                 int(song.stars * 2), textOrNull(song.genre), textOrNull(song.composer),
                 song.year > 0 ? QVariant(song.year) : QVariant(), false});
            // Uses the same location text as the Tracks row, as that is what joins the two. The
            // import date is in milliseconds, 1600000000 becoming 1600000000000, and an unknown
            // date stays 0.
            dataRows.push_back({plain, QStringLiteral("2024-01-01T00:00:00.000"),
                                qlonglong(song.added) * 1000, song.plays});
            continue;
        }
        // A fraction of five stars: 4 stars are 0.8, and an unrated song is -1. The rating columns
        // are declared INTEGER, but SQLite keeps 0.8 as a real number and turns only whole values
        // such as 1.0 into integers.
        const QVariant rating = song.stars > 0 ? QVariant(song.stars / 5.0) : QVariant(-1);
        // The order must match the placeholders of the songs INSERT below, which Strawberry and
        // Clementine share. The length is multiplied in 64 bits: 200 seconds are 200000000000
        // nanoseconds, too many for an int.
        QVariantList row = {song.title.isNull() ? QVariant() : QVariant(song.title),
                            song.album,
                            song.artist,
                            song.albumArtist,
                            song.composer,
                            song.genre,
                            song.year > 0 ? song.year : -1,
                            song.track > 0 ? song.track : -1,
                            song.disc > 0 ? song.disc : -1,
                            qlonglong(song.seconds) * 1000000000LL,
                            url.isNull() ? QVariant() : QVariant(url),
                            song.plays,
                            qlonglong(song.added > 0 ? song.added : -1),
                            song.hidden ? 1 : 0,
                            song.cueTrack ? QVariant(QStringLiteral("/music/album.cue"))
                                          : QVariant()};
        // Last in the row because the rating is also the last bound column of the INSERT;
        // Strawberry's schema 10 has no such column.
        if (!old)
            row.append(rating);
        rows.push_back(row);
    }
    if (schema == Schema::Elisa) {
        fixture.insert(QStringLiteral("INSERT INTO Tracks (FileName, Priority, Title, ArtistName, "
                                      "AlbumTitle, AlbumArtistName, TrackNumber, DiscNumber, "
                                      "Duration, Rating, Genre, Composer, Year, HasEmbeddedCover) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       rows);
        fixture.insert(QStringLiteral("INSERT INTO TracksData (FileName, FileModifiedTime, "
                                      "ImportDate, PlayCounter) VALUES (?, ?, ?, ?)"),
                       dataRows);
    } else {
        // Both programs' columns hold the same encoded URL; only the column's name differs.
        const QString location = strawberry ? QStringLiteral("url") : QStringLiteral("filename");
        const QString others =
            strawberry ? QString() : QStringLiteral(", directory, mtime, filesize");
        // Clementine's extra columns get constants in the SQL text instead of bound values, so the
        // rows keep one layout. For Clementine the statement ends in "cue_path, rating, directory,
        // mtime, filesize", and its values in two placeholders followed by 1, 0, 0.
        const QString otherValues = strawberry ? QString() : QStringLiteral(", 1, 0, 0");
        // Clementine's ctime column is NOT NULL: the unknown date is -1 there too.
        fixture.insert(QStringLiteral("INSERT INTO songs (title, album, artist, albumartist, "
                                      "composer, genre, year, track, disc, length, %1, playcount, "
                                      "ctime, unavailable, cue_path%2%3) VALUES (?, ?, ?, ?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?%4%5)")
                           .arg(location, old ? QString() : QStringLiteral(", rating"), others,
                                old ? QString() : QStringLiteral(", ?"), otherValues),
                       rows);
        std::vector<QVariantList> lists;
        std::vector<QVariantList> items;
        // The position p is stored as the display order from 0, while the items refer to the
        // playlist as p + 1 and to a song as its index + 1. A first playlist of the songs 0 and 2
        // gives items for playlist 1 with the songs 1 and 3. Elisa does not come here, so
        // playlists passed for it are ignored.
        for (std::size_t p = 0; p < playlists.size(); ++p) {
            lists.push_back({playlists[p].name, int(p)});
            for (const std::size_t song : playlists[p].songs) {
                // ROWIDs count from 1 in the order written.
                if (strawberry)
                    items.push_back({qlonglong(p + 1), 2, qlonglong(song + 1), QStringLiteral("")});
                else
                    items.push_back({qlonglong(p + 1), QStringLiteral("Library"),
                                     qlonglong(song + 1), QVariant()});
            }
        }
        fixture.insert(QStringLiteral("INSERT INTO playlists (name, ui_order) VALUES (?, ?)"),
                       lists);
        // The four values stand in the same order for both programs. The last is empty for
        // Strawberry and NULL for Clementine, so an item finds its song by the row ID alone.
        fixture.insert(strawberry ? QStringLiteral("INSERT INTO playlist_items (playlist, type, "
                                                   "collection_id, url) VALUES (?, ?, ?, ?)")
                                  : QStringLiteral("INSERT INTO playlist_items (playlist, type, "
                                                   "library_id, filename) VALUES (?, ?, ?, ?)"),
                       items);
    }
    // Skipped if anything failed before; closing the connection then rolls the open transaction
    // back, and neither tables nor rows remain in the file.
    fixture.run({QStringLiteral("COMMIT")});
    // The text is copied out before the fixture's destructor closes the connection.
    return fixture.error();
}

} // namespace playerfixtures
