/*
 * Reads a player's SQLite database into a PlayerLibraryContents: the songs, and for the two
 * related schemas the playlists too. The wanted columns are matched against those the table has,
 * and their places in a row are looked up once and used for all rows. The song tables are read in
 * ranges of ROWIDs on several threads, which build the songs; one thread then adds them in ROWID
 * order, since that order settles indices and duplicates. Playlists follow the songs because their
 * items are resolved to those indices. A fault that ends the reading goes to contents.error, a
 * partial loss to contents.problems.
 */
#include "library/importers/SqlitePlayers.h"

#include "library/importers/ReadOnlyDatabase.h"
#include "library/importers/SongCollector.h"

#include "library/ParallelWork.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>

namespace library {

namespace {

// The columns a query asked for that the table has, found by name.
class Columns
{
public:
    // Places follow the order of `wanted`, not that of the table, and close up over missing
    // columns: with title, album and artist wanted and no album present, artist stands at 1. Case
    // is ignored only against the table; has() and at() need the name spelled as in `wanted`.
    Columns(const QStringList &present, const QStringList &wanted)
    {
        for (const QString &name : wanted) {
            if (present.contains(name, Qt::CaseInsensitive)) {
                m_index.emplace(name, int(m_names.size()));
                m_names.append(name);
            }
        }
    }

    bool has(const QString &name) const { return m_index.count(name) != 0; }
    // "a"."b", ... for a SELECT; `table` the alias of the table.
    QString selectList(const QString &table) const
    {
        QStringList quoted;
        for (const QString &name : m_names)
            quoted.append(table + QStringLiteral(".\"") + name + u'"');
        // With no column present this is an empty string, so a caller must know of at least one
        // column before it writes a comma in front of the list.
        return quoted.join(QStringLiteral(", "));
    }
    int size() const { return int(m_names.size()); }
    // The column's place in a row that starts with `offset` others.
    std::optional<int> at(const QString &name, int offset) const
    {
        const auto found = m_index.find(name);
        if (found == m_index.end())
            return std::nullopt;
        // The offset counts the values selected before this list: the column at 0 is value 1 of a
        // row that begins with the ROWID.
        return found->second + offset;
    }

private:
    QStringList m_names;
    std::map<QString, int> m_index;
};

// One row's values, each asked by its column's place (Columns::at); a
// column the table has not, nulls and values of another type read as
// nothing.
class Row
{
public:
    explicit Row(const QSqlQuery &query) : m_query(query) {}

    // A missing column gives an invalid QVariant, which is null as well, so the readers below need
    // one test for both cases.
    QVariant value(std::optional<int> at) const { return at ? m_query.value(*at) : QVariant(); }
    QString text(std::optional<int> at) const
    {
        const QVariant v = value(at);
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    QByteArray bytes(std::optional<int> at) const
    {
        const QVariant v = value(at);
        // Not trimmed, unlike text(): these are locations, where a space at either end can belong
        // to the file's name.
        return v.isNull() ? QByteArray() : v.toByteArray();
    }
    std::optional<std::int64_t> integer(std::optional<int> at) const
    {
        const QVariant v = value(at);
        bool ok = false;
        // For a null, toLongLong() is not called and `ok` stays false, so the answer is nothing
        // and not a 0 that could pass for a stored value.
        const qlonglong n = v.isNull() ? 0 : v.toLongLong(&ok);
        return ok ? std::optional<std::int64_t>(n) : std::nullopt;
    }
    std::optional<double> real(std::optional<int> at) const
    {
        const QVariant v = value(at);
        bool ok = false;
        const double n = v.isNull() ? 0 : v.toDouble(&ok);
        // Text such as "inf" or "nan" converts without an error, so being finite is asked for
        // separately.
        return ok && std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
    }
    // Above 0, else nothing: the programs write -1 or 0 for "not known".
    std::optional<std::int64_t> positive(std::optional<int> at) const
    {
        const std::optional<std::int64_t> n = integer(at);
        return n && *n > 0 ? n : std::nullopt;
    }

private:
    // A reference to the running query: the values are those of the row it stands on now, so a Row
    // tells of another row after the next next().
    const QSqlQuery &m_query;
};

std::int32_t smallNumber(std::optional<std::int64_t> value)
{
    // Clamped before the cast, so a huge value cannot wrap around: 70000 becomes 9999, and nothing
    // becomes 0.
    return value ? std::int32_t(std::clamp<std::int64_t>(*value, 0, 9999)) : 0;
}

QString fileNameOf(const QString &file)
{
    return QFileInfo(file).fileName();
}

// The sentence for a read that stopped early.
QString stoppedAt(const QString &file, const QString &table, std::size_t rows,
                  const QSqlError &error)
{
    return QStringLiteral("%1: the table %2 could not be read past its %3 rows: %4")
        .arg(fileNameOf(file), table)
        .arg(rows)
        .arg(error.text());
}

// Rows read by ranges of their ROWID, in its order: a damaged page of the
// table loses the rows it holds, not all those after it. The ranges are
// read on several connections at once, each on a thread of its own (the
// rows of a large library are most of the time of its import), and what
// is kept of them comes back in the order of their ROWIDs.
template <typename Kept> class RowRanges
{
public:
    // Range n holds the ROWIDs from n * 1000 up to n * 1000 + 999, whether or not rows exist for
    // them. A smaller size loses less to a damaged page but runs more queries.
    static constexpr std::int64_t rangeSize = 1000;
    // Without the table's last ROWID (its page is damaged), ranges go on
    // until this many in a row give nothing.
    static constexpr int emptyRangesAtTheEnd = 16;

    // `select` reads from `table` under the alias whose ROWID is `rowid`
    // ("s.ROWID"); `keep` makes what is kept of each row. It runs on the
    // reading threads, so it may touch nothing they share.
    static std::vector<Kept> read(const ReadOnlyDatabase &database, const QString &file,
                                  const QString &table, const QString &select, const QString &rowid,
                                  PlayerLibraryContents &contents,
                                  const std::function<Kept(const QSqlQuery &)> &keep)
    {
        // The interval is half open, so neighbouring ranges neither share a row nor leave one out.
        // The two placeholders are bound anew for each range.
        RowRanges ranges(
            select + QStringLiteral(" WHERE %1 >= ? AND %1 < ? ORDER BY %1").arg(rowid), keep);
        // Three outcomes: a number, when the ranges to read are known; NULL without an error,
        // which is an empty table; or an error, after which `last` stays unset and the end has to
        // be found by trying.
        std::optional<std::int64_t> last;
        {
            QSqlQuery bounds(database.database());
            if (bounds.exec(QStringLiteral("SELECT MAX(ROWID) FROM \"%1\"").arg(table)) &&
                bounds.next() && !bounds.value(0).isNull())
                last = bounds.value(0).toLongLong();
            else if (!bounds.lastError().isValid())
                return {}; // no row at all
        }
        // A last ROWID of 2500 needs 2500 / 1000 + 1 = 3 ranges. Ranges start at 0, so a negative
        // one has none.
        if (last && *last >= 0)
            ranges.readOnThreads(database, std::size_t(*last / rangeSize + 1));
        // What the threads could not take (no connection of their own), and
        // with no last ROWID, all: read here, in order.
        if (!ranges.readHere(database, file, last, contents))
            return {};
        // Only now has every range had its turn, on a thread or here, so the losses can be told in
        // one message.
        ranges.tellLost(file, table, last, contents);
        std::size_t rows = 0;
        for (const Range &range : ranges.m_ranges)
            rows += range.kept.size();
        std::vector<Kept> kept;
        kept.reserve(rows);
        // Joining the ranges by index restores the order of the ROWIDs, whichever thread finished
        // first.
        for (Range &range : ranges.m_ranges)
            std::move(range.kept.begin(), range.kept.end(), std::back_inserter(kept));
        return kept;
    }

private:
    struct Range
    {
        // Set after a failed attempt too, so that readHere() does not read the range a second time
        // and keep its rows twice.
        bool read = false;
        bool failed = false;
        QString reason;
        // May hold rows although `failed` is set: those that came before the error.
        std::vector<Kept> kept;
    };

    RowRanges(QString select, std::function<Kept(const QSqlQuery &)> keep)
        : m_select(std::move(select)), m_keep(std::move(keep))
    {
    }

    std::int64_t firstOf(std::size_t range) const { return std::int64_t(range) * rangeSize; }

    // The rows of range `index`; false when none was there.
    bool readRange(QSqlQuery &query, std::size_t index)
    {
        // The list grows here only when readHere() is looking for an unknown end. On the threads
        // it already has its full size, and it must, since growing would move the ranges others
        // are writing to.
        if (index >= m_ranges.size())
            m_ranges.resize(index + 1);
        Range &range = m_ranges[index];
        query.bindValue(0, qlonglong(firstOf(index)));
        query.bindValue(1, qlonglong(firstOf(index) + rangeSize));
        if (query.exec()) {
            while (query.next())
                range.kept.push_back(m_keep(query));
        }
        // next() answers false at the end of the rows and on an error alike; only lastError()
        // tells them apart. The rows read until then are kept.
        if (query.lastError().isValid()) {
            range.failed = true;
            range.reason = query.lastError().text();
        }
        // Ends this run but keeps the prepared statement, so the next range only has to bind its
        // bounds.
        query.finish();
        range.read = true;
        // A range that failed before its first row counts as empty as well, so damage cannot keep
        // the search for an unknown end going for ever.
        return !range.kept.empty();
    }

    void readOnThreads(const ReadOnlyDatabase &database, std::size_t count)
    {
        // Sized before the threads start. Each of them then writes only to ranges whose index it
        // drew, so the list itself needs no lock.
        m_ranges.resize(count);
        // The counter hands out each index once. A thread slowed down by a full range simply draws
        // fewer, so the work evens out by itself.
        std::atomic<std::size_t> next{0};
        // A few ranges to a thread at least: a connection costs a moment.
        const std::size_t threads = std::min(workThreadCount(), (count + 3) / 4);
        forEachInParallel(threads, threads, [&](std::size_t) {
            // Opened inside the thread, because Qt lets a database connection be used only in the
            // thread that created it. It is declared before the query, so it is destroyed after
            // it.
            const std::unique_ptr<ReadOnlyDatabase> own = database.anotherConnection();
            // Giving up here loses nothing: the other threads draw the ranges this one would have
            // taken, and if no thread gets a connection, the ranges stay unread for readHere().
            if (!own->isOpen())
                return;
            QSqlQuery query(own->database());
            query.setForwardOnly(true);
            if (!query.prepare(m_select))
                return;
            for (std::size_t i = next++; i < count; i = next++)
                readRange(query, i);
        });
    }

    // Reads, on the caller's connection, the ranges that are still unread. The answer is false
    // only when the statement cannot be prepared; a range that fails is marked in the list and
    // does not stop the others.
    bool readHere(const ReadOnlyDatabase &database, const QString &file,
                  std::optional<std::int64_t> last, PlayerLibraryContents &contents)
    {
        const auto unread = [&](std::size_t i) {
            return i >= m_ranges.size() || !m_ranges[i].read;
        };
        // With a last ROWID of 2500, ranges 0, 1 and 2 are due, as they start at 0, 1000 and 2000.
        // Without one, the number of empty ranges in a row decides.
        const auto more = [&](std::size_t i, int emptyRanges) {
            return last ? firstOf(i) <= *last : emptyRanges < emptyRangesAtTheEnd;
        };
        std::size_t i = 0;
        // Skips what the threads have read. If that is everything, the function returns without
        // preparing a statement.
        while (more(i, 0) && !unread(i))
            ++i;
        if (!more(i, 0))
            return true;
        QSqlQuery query(database.database());
        query.setForwardOnly(true);
        if (!query.prepare(m_select)) {
            contents.error = fileNameOf(file) + QStringLiteral(": ") + query.lastError().text();
            return false;
        }
        // One range with rows sets the count back to 0, so a gap of up to 15 empty ranges in the
        // ROWIDs is crossed. With a known last ROWID the count has no effect.
        for (int emptyRanges = 0; more(i, emptyRanges); ++i) {
            if (unread(i))
                emptyRanges = readRange(query, i) ? 0 : emptyRanges + 1;
        }
        return true;
    }

    // Gathers the failed ranges into one problem. The bounds are those of whole ranges, and some
    // rows within them may have been kept, hence "could not all be read".
    void tellLost(const QString &file, const QString &table, std::optional<std::int64_t> last,
                  PlayerLibraryContents &contents) const
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> lost; // first and last ROWID
        QString reason;
        for (std::size_t i = 0; i < m_ranges.size(); ++i) {
            if (!m_ranges[i].failed)
                continue;
            const std::int64_t from = firstOf(i);
            // Neighbouring ranges become one: after 3000 to 3999, a failed range from 4000 fits
            // because 3999 is 4000 - 1, and the entry then reads 3000 to 4999.
            if (!lost.empty() && lost.back().second == from - 1)
                lost.back().second = from + rangeSize - 1;
            else
                lost.emplace_back(from, from + rangeSize - 1);
            // Overwritten each time, so the message gives the reason of the last failed range.
            reason = m_ranges[i].reason;
        }
        if (lost.empty())
            return;
        QStringList ranges;
        // Bound by reference, because the last entry is recognised by its address; with copies the
        // comparison would never hold. With no last ROWID that entry is written open, such as
        // "5000 on", since its end is not known.
        for (const auto &[first, end] : lost) {
            // Without the last ROWID, the ranges tried after the last row are no loss.
            ranges.append(!last && &lost.back().first == &first
                              ? QStringLiteral("%1 on").arg(first)
                              : QStringLiteral("%1 to %2").arg(first).arg(end));
        }
        contents.problems.append(
            QStringLiteral("%1: the table %2 is damaged: rows numbered %3 could not all be "
                           "read: %4")
                .arg(fileNameOf(file), table, ranges.join(QStringLiteral(", ")), reason));
    }

    const QString m_select;
    // One function called by all reading threads at once, so whatever it captures may only be
    // read.
    const std::function<Kept(const QSqlQuery &)> m_keep;
    std::vector<Range> m_ranges;
};

// A song as a reading thread leaves it: ready to be taken (in the order of
// the rows, which only one thread can keep), or the reason to leave it out.
struct KeptSong
{
    explicit KeptSong(LeftOutReason reason) : leftOut(reason) {}
    KeptSong(PlayerSong read, QByteArrayView location, std::int64_t rowID = 0)
        : song(std::move(read)), rowID(rowID)
    {
        // Done in the constructor, so the location is worked out on the reading thread. Whether
        // the file came before cannot be known there; addPrepared() settles that later.
        leftOut = SongCollector::prepare(*song, location);
    }

    // Once: the song moves into `songs`.
    std::optional<std::size_t> addTo(SongCollector &songs)
    {
        // Asked first, because `song` can hold a value even when prepare() refused its location.
        if (leftOut) {
            songs.leaveOut(*leftOut);
            return std::nullopt;
        }
        return songs.addPrepared(std::move(*song));
    }

    std::optional<PlayerSong> song;
    std::optional<LeftOutReason> leftOut;
    // Needed where playlists name songs by ROWID; elsewhere it stays 0.
    std::int64_t rowID = 0;
};

// Missing columns of `wanted`, each a problem: the songs come without it.
void tellMissing(const QString &file, const QString &table, const Columns &columns,
                 const QStringList &wanted, PlayerLibraryContents &contents)
{
    for (const QString &name : wanted) {
        if (!columns.has(name))
            contents.problems.append(
                QStringLiteral("%1: the table %2 has no column \"%3\"; the songs come without it")
                    .arg(fileNameOf(file), table, name));
    }
}

// --- Strawberry and Clementine ---------------------------------------------

// Where the two programs, one grown from the other, differ.
struct SongsSchema
{
    QString location;      // the songs' column of the encoded file URL
    QString otherLocation; // the name it had or has in the other
    QString itemSong;      // playlist_items' column of the song's ROWID
    // Whether playlist_items.type is that of a song of the collection, which
    // the item names by its ROWID; the others carry their own location.
    bool (*isCollectionItem)(const QVariant &type);
};

// This schema marks an item of the collection with the number 2, the other one with the text
// "Library", so each brings its own test.
const SongsSchema strawberrySchema{QStringLiteral("url"), QStringLiteral("filename"),
                                   QStringLiteral("collection_id"),
                                   [](const QVariant &type) { return type.toInt() == 2; }};
const SongsSchema clementineSchema{
    QStringLiteral("filename"), QStringLiteral("url"), QStringLiteral("library_id"),
    [](const QVariant &type) { return type.toString() == u"Library"; }};

// Holds both names of the location column, so that one list serves both schemas. The order only
// fixes the places in the SELECT.
const QStringList songColumns = {
    QStringLiteral("title"),       QStringLiteral("album"),     QStringLiteral("artist"),
    QStringLiteral("albumartist"), QStringLiteral("composer"),  QStringLiteral("genre"),
    QStringLiteral("year"),        QStringLiteral("track"),     QStringLiteral("disc"),
    QStringLiteral("length"),      QStringLiteral("playcount"), QStringLiteral("rating"),
    QStringLiteral("ctime"),       QStringLiteral("mtime"),     QStringLiteral("filesize"),
    QStringLiteral("unavailable"), QStringLiteral("cue_path"),  QStringLiteral("url"),
    QStringLiteral("filename")};
// Only the absence of these is reported. Any other missing column, such as genre, reads as nothing
// without a word.
const QStringList coreSongColumns = {QStringLiteral("title"), QStringLiteral("artist"),
                                     QStringLiteral("album"), QStringLiteral("length")};

// Where the tag columns that every program's songs have stand in a row.
struct TagPlaces
{
    // A place without a value means the table lacks the column; the tag is then an empty text or
    // 0.
    std::optional<int> title, artist, albumArtist, album, composer, genre, year, track, disc;

    void readTags(const Row &row, TrackTags &tags) const
    {
        tags.title = row.text(title);
        tags.artist = row.text(artist);
        tags.albumArtist = row.text(albumArtist);
        tags.album = row.text(album);
        tags.composer = row.text(composer);
        tags.genre = row.text(genre);
        tags.year = smallNumber(row.positive(year));
        tags.trackNumber = smallNumber(row.positive(track));
        tags.discNumber = smallNumber(row.positive(disc));
    }
};

// Where each column the songs are read from stands in a row, looked up
// once for all rows.
struct SongPlaces : TagPlaces
{
    // `offset` must equal the number of values selected before the columns. `location` is the name
    // of the column chosen for this table, not a path.
    SongPlaces(const Columns &columns, int offset, const QString &location)
    {
        const auto at = [&](const char *name) {
            return columns.at(QString::fromLatin1(name), offset);
        };
        title = at("title");
        artist = at("artist");
        albumArtist = at("albumartist");
        album = at("album");
        composer = at("composer");
        genre = at("genre");
        year = at("year");
        track = at("track");
        disc = at("disc");
        length = at("length");
        fileSize = at("filesize");
        mtime = at("mtime");
        ctime = at("ctime");
        playCount = at("playcount");
        rating = at("rating");
        unavailable = at("unavailable");
        cuePath = at("cue_path");
        // The parameter hides the member of the same name, hence `this`.
        this->location = columns.at(location, offset);
    }

    std::optional<int> length, fileSize, mtime, ctime, playCount, rating, unavailable, cuePath,
        location;
};

// The length is brought to milliseconds, so 215000000000 becomes 215000. A rating becomes
// hundredths, so 0.8 gives 80; it is rounded because a product such as 0.29 * 100 falls just short
// of the whole number. A rating of 0, below 0 or above 1 is not taken over.
PlayerSong songOfRow(const Row &row, const SongPlaces &at)
{
    PlayerSong song;
    TrackTags &tags = song.tags;
    at.readTags(row, tags);
    // In nanoseconds.
    tags.totalTime = row.positive(at.length).value_or(0) / 1'000'000;
    song.file = {row.positive(at.fileSize).value_or(0), row.positive(at.mtime).value_or(0)};
    // The file's creation, which both programs take for when it came.
    song.dateAdded = row.positive(at.ctime);
    // A negative count and a missing one both read as 0 plays.
    song.playCount = std::max<std::int64_t>(0, row.integer(at.playCount).value_or(0));
    // 0 to 1, -1 for none.
    if (const std::optional<double> rating = row.real(at.rating);
        rating && *rating > 0 && *rating <= 1)
        song.rating = std::llround(*rating * 100);
    return song;
}

// The songs of the table "songs": their indices by ROWID, for the playlists.
std::unordered_map<std::int64_t, std::size_t>
readSongs(const ReadOnlyDatabase &database, const QString &file, const SongsSchema &schema,
          PlayerLibraryContents &contents, SongCollector &songs)
{
    std::unordered_map<std::int64_t, std::size_t> byRowID;
    // The schema's own name for the location is preferred and the other program's name accepted,
    // so a table with either one can be read.
    const Columns columns(database.columns(QStringLiteral("songs")), songColumns);
    const QString location = columns.has(schema.location)        ? schema.location
                             : columns.has(schema.otherLocation) ? schema.otherLocation
                                                                 : QString();
    // Without a location no song can be tied to a file. The error set here also keeps the caller
    // from going on to the playlists.
    if (location.isEmpty()) {
        contents.error = QStringLiteral("%1: the table songs has no column \"%2\": its schema is "
                                        "of no version Tonrix knows")
                             .arg(fileNameOf(file), schema.location);
        return byRowID;
    }
    tellMissing(file, QStringLiteral("songs"), columns, coreSongColumns, contents);
    // The 1 stands for the ROWID, which the SELECT below puts before the columns.
    const SongPlaces at(columns, 1, location);
    const QString select = QStringLiteral("SELECT s.ROWID, %1 FROM songs AS s")
                               .arg(columns.selectList(QStringLiteral("s")));
    std::vector<KeptSong> kept = RowRanges<KeptSong>::read(
        database, file, QStringLiteral("songs"), select, QStringLiteral("s.ROWID"), contents,
        [&at](const QSqlQuery &query) {
            const Row row(query);
            // If the column is missing, the value reads as 0 and the song is kept.
            if (row.integer(at.unavailable).value_or(0) != 0)
                return KeptSong(LeftOutReason::Unavailable);
            // Left out because such a row stands for a stretch of a larger file, while the
            // collector takes one song for each file.
            if (!row.text(at.cuePath).isEmpty())
                return KeptSong(LeftOutReason::PartOfFile);
            return KeptSong(songOfRow(row, at), row.bytes(at.location),
                            query.value(0).toLongLong());
        });
    songs.reserve(kept.size());
    byRowID.reserve(kept.size());
    // Runs on one thread in ROWID order, so of two rows for the same file the lower ROWID wins. A
    // row left out gets no entry in the map.
    for (KeptSong &song : kept) {
        if (const std::optional<std::size_t> index = song.addTo(songs))
            byRowID.emplace(song.rowID, *index);
    }
    return byRowID;
}

// First lists the playlists, then goes through the items of all of them in a single pass, handing
// each song to its playlist by the number the item carries. Faults here are problems and not
// errors, as the songs already read stay good.
void readPlaylists(const ReadOnlyDatabase &database, const QString &file, const SongsSchema &schema,
                   const std::unordered_map<std::int64_t, std::size_t> &byRowID,
                   PlayerLibraryContents &contents, const SongCollector &songs)
{
    const Columns lists(database.columns(QStringLiteral("playlists")),
                        {QStringLiteral("name"), QStringLiteral("ui_order")});
    if (!lists.has(QStringLiteral("name")))
        return; // a library without playlists
    const Columns items(database.columns(QStringLiteral("playlist_items")),
                        {QStringLiteral("playlist"), QStringLiteral("type"), schema.itemSong,
                         QStringLiteral("url"), QStringLiteral("filename")});
    // From a playlist's ROWID to its index in contents.playlists.
    std::map<std::int64_t, std::size_t> byPlaylistID;
    {
        QSqlQuery query(database.database());
        query.setForwardOnly(true);
        // The ROWID settles ties, so playlists with equal ui_order come in the same order each
        // time.
        const QString order = lists.has(QStringLiteral("ui_order"))
                                  ? QStringLiteral(" ORDER BY p.ui_order, p.ROWID")
                                  : QStringLiteral(" ORDER BY p.ROWID");
        if (!query.exec(QStringLiteral("SELECT p.ROWID, p.name FROM playlists AS p") + order)) {
            contents.problems.append(fileNameOf(file) + QStringLiteral(": ") +
                                     query.lastError().text());
            return;
        }
        while (query.next()) {
            const std::int64_t id = query.value(0).toLongLong();
            // The index is taken before the push, so it is the place the playlist is about to get.
            byPlaylistID.emplace(id, contents.playlists.size());
            contents.playlists.push_back(
                {query.value(1).toString(), "playlist:" + QByteArray::number(qlonglong(id)), {}});
        }
    }
    // Without this column no item can be assigned; the playlists stay, but empty.
    if (!items.has(QStringLiteral("playlist")))
        return;
    QSqlQuery query(database.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM playlist_items AS i ORDER BY i.ROWID")
                        .arg(items.selectList(QStringLiteral("i"))))) {
        contents.problems.append(fileNameOf(file) + QStringLiteral(": ") +
                                 query.lastError().text());
        return;
    }
    // Here the ROWID only orders the rows and is not selected, so the columns start at 0.
    const std::optional<int> playlistAt = items.at(QStringLiteral("playlist"), 0);
    const std::optional<int> typeAt = items.at(QStringLiteral("type"), 0);
    const std::optional<int> songAt = items.at(schema.itemSong, 0);
    const std::optional<int> urlAt = items.at(QStringLiteral("url"), 0);
    const std::optional<int> fileNameAt = items.at(QStringLiteral("filename"), 0);
    // Counts every row read, also those skipped below, as the message about an early stop speaks
    // of the table's rows.
    std::size_t rows = 0;
    while (query.next()) {
        ++rows;
        const Row row(query);
        const auto playlist = byPlaylistID.find(row.integer(playlistAt).value_or(0));
        if (playlist == byPlaylistID.end())
            continue;
        std::optional<std::size_t> song;
        // An item of the collection is found by its ROWID, any other by its location. Either way
        // it must be a song already taken; an item for a file outside the library is dropped.
        if (schema.isCollectionItem(row.value(typeAt))) {
            const auto found = byRowID.find(row.integer(songAt).value_or(0));
            if (found != byRowID.end())
                song = found->second;
        } else {
            const QByteArray url = row.bytes(urlAt);
            // The table may have either column or both; url goes first, and filename is used when
            // url is missing or empty.
            song = songs.find(url.isEmpty() ? row.bytes(fileNameAt) : url);
        }
        // Not checked for repeats: a song that stands twice in a playlist is pushed twice.
        if (song)
            contents.playlists[playlist->second].songs.push_back(*song);
    }
    if (query.lastError().isValid())
        contents.problems.append(
            stoppedAt(file, QStringLiteral("playlist_items"), rows, query.lastError()));
}

void readSongsAndPlaylists(const ReadOnlyDatabase &database, const QString &file,
                           const SongsSchema &schema, PlayerLibraryContents &contents)
{
    // The same collector has to serve both steps, since find() only knows the songs that were
    // added through it.
    SongCollector songs(contents);
    const auto byRowID = readSongs(database, file, schema, contents, songs);
    if (contents.error.isEmpty())
        readPlaylists(database, file, schema, byRowID, contents, songs);
}

// --- Elisa -------------------------------------------------------------------

const QStringList elisaTrackColumns = {
    QStringLiteral("FileName"),   QStringLiteral("Title"),           QStringLiteral("ArtistName"),
    QStringLiteral("AlbumTitle"), QStringLiteral("AlbumArtistName"), QStringLiteral("TrackNumber"),
    QStringLiteral("DiscNumber"), QStringLiteral("Duration"),        QStringLiteral("Rating"),
    QStringLiteral("Genre"),      QStringLiteral("Composer"),        QStringLiteral("Year")};
const QStringList elisaDataColumns = {QStringLiteral("ImportDate"), QStringLiteral("PlayCounter")};
const QStringList coreElisaColumns = {QStringLiteral("Title"), QStringLiteral("ArtistName"),
                                      QStringLiteral("AlbumTitle"), QStringLiteral("Duration")};

// Where each column of Tracks and TracksData stands in a row.
struct ElisaPlaces : TagPlaces
{
    // A row holds the columns of Tracks followed by those of TracksData, without a ROWID in front.
    // With all 12 of Tracks present, ImportDate stands at 12 and PlayCounter at 13; each one
    // missing moves them down. The SELECT in readElisa() must keep this order.
    ElisaPlaces(const Columns &tracks, const Columns &data)
    {
        const auto at = [&](const char *name) { return tracks.at(QString::fromLatin1(name), 0); };
        fileName = at("FileName");
        title = at("Title");
        artist = at("ArtistName");
        albumArtist = at("AlbumArtistName");
        album = at("AlbumTitle");
        composer = at("Composer");
        genre = at("Genre");
        year = at("Year");
        track = at("TrackNumber");
        disc = at("DiscNumber");
        duration = at("Duration");
        rating = at("Rating");
        importDate = data.at(QStringLiteral("ImportDate"), tracks.size());
        playCounter = data.at(QStringLiteral("PlayCounter"), tracks.size());
    }

    std::optional<int> fileName, duration, rating, importDate, playCounter;
};

// Ratings are multiplied by 10 to reach the same scale of 100: 7 gives 70, and a stray 12 is
// capped to 10 and gives 100. The duration is in milliseconds already and goes in as it is.
PlayerSong elisaSongOf(const Row &row, const ElisaPlaces &at)
{
    PlayerSong song;
    TrackTags &tags = song.tags;
    at.readTags(row, tags);
    tags.totalTime = row.positive(at.duration).value_or(0); // milliseconds
    // 0 to 10, two a star.
    if (const std::optional<std::int64_t> rating = row.positive(at.rating))
        song.rating = std::min<std::int64_t>(*rating, 10) * 10;
    if (const std::optional<std::int64_t> added = row.positive(at.importDate))
        song.dateAdded = *added / 1000; // milliseconds
    // Skipped when the column is missing. A track without a row in TracksData gives null here,
    // which reads as 0 plays.
    if (at.playCounter)
        song.playCount = std::max<std::int64_t>(0, row.integer(at.playCounter).value_or(0));
    return song;
}

void readElisa(const ReadOnlyDatabase &database, const QString &file,
               PlayerLibraryContents &contents)
{
    const Columns tracks(database.columns(QStringLiteral("Tracks")), elisaTrackColumns);
    if (!tracks.has(QStringLiteral("FileName"))) {
        contents.error = QStringLiteral("%1: there is no table Tracks with a column \"FileName\": "
                                        "its schema is of no version Tonrix knows")
                             .arg(fileNameOf(file));
        return;
    }
    tellMissing(file, QStringLiteral("Tracks"), tracks, coreElisaColumns, contents);
    const QStringList dataPresent = database.columns(QStringLiteral("TracksData"));
    // FileName is what the two tables are joined by. If TracksData lacks it, its columns count as
    // missing and the join is left out altogether.
    const Columns data(dataPresent.contains(QStringLiteral("FileName"), Qt::CaseInsensitive)
                           ? dataPresent
                           : QStringList(),
                       elisaDataColumns);
    QString select = QStringLiteral("SELECT ") + tracks.selectList(QStringLiteral("t"));
    // This test and the one before the join must agree, because the alias `d` exists only with the
    // join. It is a LEFT JOIN, so tracks without play data are kept.
    if (data.size() > 0)
        select += QStringLiteral(", ") + data.selectList(QStringLiteral("d"));
    select += QStringLiteral(" FROM Tracks AS t");
    if (data.size() > 0)
        select += QStringLiteral(" LEFT JOIN TracksData AS d ON d.FileName = t.FileName");
    SongCollector songs(contents);
    const ElisaPlaces at(tracks, data);
    // In the order Elisa found them: ID is the ROWID.
    std::vector<KeptSong> kept = RowRanges<KeptSong>::read(
        database, file, QStringLiteral("Tracks"), select, QStringLiteral("t.ROWID"), contents,
        [&at](const QSqlQuery &query) {
            const Row row(query);
            // No ROWID is passed on, as no playlists are read from this database.
            return KeptSong(elisaSongOf(row, at), row.bytes(at.fileName));
        });
    songs.reserve(kept.size());
    for (KeptSong &song : kept)
        song.addTo(songs);
}

} // namespace

// Judges by the tables first, so a renamed file is still recognised. A songs table with both url
// and filename counts as Strawberry, because url is asked for first. The file's name decides only
// when the tables tell nothing.
std::optional<Player> playerOfDatabase(const ReadOnlyDatabase &database, const QString &file)
{
    const QStringList songs = database.columns(QStringLiteral("songs"));
    if (songs.contains(QStringLiteral("url"), Qt::CaseInsensitive))
        return Player::Strawberry;
    if (songs.contains(QStringLiteral("filename"), Qt::CaseInsensitive))
        return Player::Clementine;
    if (database.hasTable(QStringLiteral("Tracks")))
        return Player::Elisa;
    const QString name = QFileInfo(file).fileName().toLower();
    if (name == u"strawberry.db")
        return Player::Strawberry;
    if (name == u"clementine.db")
        return Player::Clementine;
    if (name == u"elisadatabase.db")
        return Player::Elisa;
    return std::nullopt;
}

// Takes the caller's word for `player` and does not compare it with the tables; if no fitting
// location column is found, the reader sets contents.error. A caller should look at that field
// before using the songs.
PlayerLibraryContents readDatabaseLibrary(Player player, const QString &file)
{
    PlayerLibraryContents contents;
    const ReadOnlyDatabase database(file);
    if (!database.isOpen()) {
        contents.error = fileNameOf(file) + QStringLiteral(": ") + database.error();
        return contents;
    }
    // Without a default, a compiler can warn when Player gains a value that is not handled here.
    switch (player) {
    case Player::Strawberry:
        readSongsAndPlaylists(database, file, strawberrySchema, contents);
        break;
    case Player::Clementine:
        readSongsAndPlaylists(database, file, clementineSchema, contents);
        break;
    case Player::Elisa:
        readElisa(database, file, contents);
        break;
    case Player::Rhythmbox:
        contents.error = file + QStringLiteral(" is a database, not Rhythmbox's library");
        break;
    }
    return contents;
}

} // namespace library
