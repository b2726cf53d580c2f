/*
 * Builds an iTunes-format library in memory from a finished scan, then puts it in place of the
 * library file. One pass over the songs writes the tracks and, from the genre and year that
 * writeTrack returns, fills the lists behind the playlists, so these are complete before the first
 * playlist is written. The playlists share one PlaylistIDs, and the stamps of skipped files come
 * last. The disk is touched only after the tree is made and the stop flag has been looked at.
 */
#include "library/LibraryTree.h"

#include "library/AudioFormats.h"

#include "platform/PropertyList.h"
#include "platform/WholeFileWrite.h"
#include "plist/PlistXmlWriter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <set>
#include <string>

namespace library {

namespace {

// Takes the first 16 of the hash's 40 digits. The same identity bytes give the same id in every
// scan, so a change in how a caller builds its identity gives other ids than earlier libraries
// hold.
QString persistentID(const QByteArray &identity)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16).toUpper());
}

// Drops the directories and the last extension: "a/b.tar.gz" gives "b.tar".
QByteArray baseName(const QByteArray &path)
{
    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    // A dot in first place is no extension, so ".mp3" stays whole instead of becoming empty.
    if (dot > 0)
        name.truncate(dot);
    return name;
}

// The library's XML text, written as it goes. Texts from tags and file
// names may hold characters XML cannot carry (a tag may hold control
// characters): they become U+FFFD, as the preferences store them.
class PlistText
{
public:
    void open(const char *element) { m_xml.open(element); }
    void close(const char *element) { m_xml.close(element); }
    void key(std::string_view key) { m_xml.key(key); }
    void key(const QString &key) { m_xml.key(safeUtf8(key)); }
    void string(const QString &text) { m_xml.string(safeUtf8(text)); }
    // Writes UTF-8 as given, without the replacement that the QString overload makes; it serves
    // fixed words and values copied from the earlier library.
    void string(std::string_view text) { m_xml.string(text); }
    void integer(std::int64_t value) { m_xml.integer(value); }
    void boolean(bool value) { m_xml.boolean(value); }
    void date(std::int64_t seconds) { m_xml.date(seconds); }

    // An earlier scan's value, as read.
    void value(plist::Value value)
    {
        // Dictionaries and arrays recurse, so a kept track is written with the keys it had,
        // including those that writeTrack does not write itself.
        switch (value.type()) {
        case plist::Type::Dict:
            open("dict");
            for (std::size_t i = 0; i < value.size(); ++i) {
                key(value.keyAt(i));
                this->value(value.at(i));
            }
            close("dict");
            break;
        case plist::Type::Array:
            open("array");
            for (std::size_t i = 0; i < value.size(); ++i)
                this->value(value.at(i));
            close("array");
            break;
        case plist::Type::String:
            string(value.string());
            break;
        case plist::Type::Integer:
            integer(value.integer());
            break;
        case plist::Type::Real:
            // 17 significant digits are enough for a double to read back as the same value.
            m_xml.text("real", QByteArray::number(value.real(), 'g', 17).toStdString());
            break;
        case plist::Type::Boolean:
            boolean(value.boolean());
            break;
        case plist::Type::Date:
            date(value.date());
            break;
        case plist::Type::Data:
            m_xml.data(value.data());
            break;
        }
    }

    std::string finished() { return m_xml.finish(); }

private:
    static std::string safeUtf8(const QString &text)
    {
        return platform::xmlSafeText(text).toUtf8().toStdString();
    }

    plist::XmlWriter m_xml{plist::XmlWriter::Escapes::Markup, 1 << 20};
};

// Gives each playlist the id it had in the earlier scan, else one derived
// from its persistent id, so a library scanned anew (its file deleted)
// keeps them too.
class PlaylistIDs
{
public:
    // Keeps a reference to the map, which must outlive this object. The earlier ids are gathered
    // up front, so that a new playlist cannot take the id of an earlier one that is asked for
    // later.
    explicit PlaylistIDs(const std::map<QString, std::int64_t> &earlier) : m_earlier(earlier)
    {
        for (const auto &[key, id] : earlier)
            m_earlierIDs.insert(id);
    }

    // To be called once for a playlist: the answer is marked as used, so a second call with the
    // same persistent id gives another number. An earlier id that two playlists share goes to the
    // first that asks, and the other gets a derived one.
    std::int64_t idFor(const QString &persistent)
    {
        if (const auto found = m_earlier.find(persistent);
            found != m_earlier.end() && found->second > 0 && m_used.insert(found->second).second)
            return found->second;
        // The chooser stores the id as a 32-bit number.
        std::int64_t id = persistent.left(8).toLongLong(nullptr, 16) & 0x7FFFFFFF;
        // Passes over zero and ids in use or held earlier, one by one, while the mask keeps the
        // search within 31 bits. "FFFFFFFF..." starts at 2147483647; if that is taken, the next is
        // 0, which is refused, and then 1.
        while (id == 0 || m_used.count(id) || m_earlierIDs.count(id))
            id = (id + 1) & 0x7FFFFFFF;
        m_used.insert(id);
        return id;
    }

private:
    const std::map<QString, std::int64_t> &m_earlier;
    std::set<std::int64_t> m_earlierIDs;
    std::set<std::int64_t> m_used;
};

struct Group
{
    QString name;
    std::vector<std::int64_t> items;
};

// What the playlists need of a song, whether read now or kept.
struct SongFacts
{
    QString genre;
    std::int64_t year = 0;
};

// Writes one track's dictionary, whose key the caller has already written, and returns what the
// grouping needs. A song without an earlier record must have its tags set.
SongFacts writeTrack(PlistText &out, const ScannedSong &song, std::int64_t now)
{
    if (song.earlier) {
        // Copied whole, so an unchanged file keeps its Date Added and Persistent ID instead of
        // getting today's date.
        out.value(song.earlier);
        const std::string_view genre = song.earlier["Genre"].string();
        return {QString::fromUtf8(genre.data(), qsizetype(genre.size())),
                song.earlier["Year"].integer()};
    }
    const TrackTags &tags = *song.tags;
    out.open("dict");
    out.key(std::string_view("Track ID"));
    out.integer(song.trackID);
    // A song without a title tag is known by its file's name.
    out.key(std::string_view("Name"));
    out.string(tags.title.isEmpty() ? displayName(baseName(song.file.path)) : tags.title);
    const std::pair<const char *, const QString *> texts[] = {{"Artist", &tags.artist},
                                                              {"Album Artist", &tags.albumArtist},
                                                              {"Album", &tags.album},
                                                              {"Composer", &tags.composer},
                                                              {"Genre", &tags.genre}};
    // An empty tag leaves its key out rather than writing an empty string; the numbers below do
    // the same for zero and less.
    for (const auto &[key, value] : texts) {
        if (!value->isEmpty()) {
            out.key(std::string_view(key));
            out.string(*value);
        }
    }
    const std::pair<const char *, std::int64_t> numbers[] = {{"Year", tags.year},
                                                             {"Track Number", tags.trackNumber},
                                                             {"Disc Number", tags.discNumber},
                                                             {"Total Time", tags.totalTime}};
    for (const auto &[key, value] : numbers) {
        if (value > 0) {
            out.key(std::string_view(key));
            out.integer(value);
        }
    }
    if (const AudioFormat *format = audioFormatOf(song.file.path)) {
        out.key(std::string_view("Kind"));
        out.string(format->kind);
    }
    out.key(std::string_view("Size"));
    out.integer(song.file.size);
    out.key(std::string_view("Date Modified"));
    out.date(song.file.modified);
    out.key(std::string_view("Date Added"));
    out.date(now);
    out.key(std::string_view("Persistent ID"));
    // Made from the file URL, so a moved or renamed file gets another persistent id.
    out.string(persistentID(song.location.toUtf8()));
    out.key(std::string_view("Track Type"));
    out.string(std::string_view("File"));
    out.key(std::string_view("Location"));
    out.string(song.location);
    out.close("dict");
    return {tags.genre, tags.year};
}

void writeStamp(PlistText &out, const QString &location, const FoundFile &file)
{
    out.open("dict");
    out.key(std::string_view("Location"));
    out.string(location);
    out.key(std::string_view("Size"));
    out.integer(file.size);
    out.key(std::string_view("Date Modified"));
    out.date(file.modified);
    out.close("dict");
}

} // namespace

QString locationOfPath(const QByteArray &path)
{
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

QString displayName(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes. A lone byte E9 thus fails as UTF-8 and is read as the Latin-1 "é".
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The QString type makes the decoding happen here: decode() returns a lazy object, and
    // hasError() tells nothing about these bytes before it is converted.
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

bool writeLibraryTree(const QString &libraryFile, const LibraryTreeInput &input, QString *error,
                      const std::atomic<bool> *stop)
{
    // Read once, so the library's date and the Date Added of the songs new in this scan agree.
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    PlistText out;
    out.open("dict");
    const auto keyed = [&](const char *key) { out.key(std::string_view(key)); };
    keyed("Major Version");
    out.integer(1);
    keyed("Minor Version");
    out.integer(1);
    keyed("Application Version");
    out.string(std::string_view("Tonrix"));
    keyed("Date");
    out.date(now);
    keyed("Features");
    out.integer(5);
    keyed("Show Content Ratings");
    out.boolean(true);
    keyed("Music Folder");
    // The folder is expected without a final slash: one is added here and again in the prefix test
    // below.
    out.string(locationOfPath(input.folder) + u'/');
    keyed("Library Persistent ID");
    out.string(persistentID(input.folder));

    // Playlists of genre (case folded), decade and first-level folder.
    std::vector<std::int64_t> allItems;
    // Sorted by key, so the group playlists come out in an order that does not depend on the order
    // of the songs.
    std::map<QString, Group> genres;
    std::map<std::int64_t, Group> decades;
    std::map<QByteArray, Group> folders;
    keyed("Tracks");
    out.open("dict");
    for (const ScannedSong &song : input.songs) {
        // A skipped song gets no track and so must stay out of the playlists too; its stamp is
        // written at the end.
        if (song.skipped)
            continue;
        // A kept track's dictionary still holds its old Track ID, so its key and the playlist
        // items must use that number and not song.trackID.
        const std::int64_t id = song.earlier ? song.earlier["Track ID"].integer() : song.trackID;
        out.key(QString::number(id));
        const SongFacts facts = writeTrack(out, song, now);
        allItems.push_back(id);
        if (!facts.genre.isEmpty()) {
            // "Rock" and "ROCK" fold to one key, and the first spelling met becomes the name.
            Group &group = genres[facts.genre.toCaseFolded()];
            if (group.name.isEmpty())
                group.name = facts.genre;
            group.items.push_back(id);
        }
        if (facts.year > 0) {
            // 1987 / 10 * 10 is 1980, hence "1980s".
            Group &group = decades[facts.year / 10 * 10];
            group.name = QStringLiteral("%1s").arg(facts.year / 10 * 10);
            group.items.push_back(id);
        }
        // The added slash keeps "/music2/a.mp3" from counting as inside "/music".
        if (song.inFolder && song.file.path.startsWith(input.folder + '/')) {
            const QByteArray relative = song.file.path.mid(input.folder.size() + 1);
            const qsizetype slash = relative.indexOf('/');
            // "Rock/Live/a.mp3" goes to "Rock", while "a.mp3", directly in the music folder, has
            // no slash and joins no folder group.
            if (slash > 0) {
                Group &group = folders[relative.left(slash)];
                group.name = displayName(relative.left(slash));
                group.items.push_back(id);
            }
        }
    }
    out.close("dict");

    // One object for all the playlists, so that no two of them get the same id.
    PlaylistIDs ids(input.earlierPlaylistIDs);
    keyed("Playlists");
    out.open("array");
    // Both ids of a playlist come from `identity`, so it must differ between playlists. The
    // prefixes see to that: a genre tagged "1980" is "genre:1980", apart from "decade:1980".
    const auto playlist = [&](const QByteArray &identity, const QString &name,
                              const std::vector<std::int64_t> &items, bool master,
                              const ScannedPlaylistFile *file) {
        const QString persistent = persistentID(identity);
        out.open("dict");
        keyed("Name");
        out.string(name);
        if (master) {
            keyed("Master");
            out.boolean(true);
            keyed("Visible");
            out.boolean(false);
        }
        keyed("Playlist ID");
        out.integer(ids.idFor(persistent));
        keyed("Playlist Persistent ID");
        out.string(persistent);
        if (file) {
            out.key(std::string_view(playlistFileKey));
            writeStamp(out, locationOfPath(file->file.path), file->file);
        }
        keyed("All Items");
        out.boolean(true);
        keyed("Playlist Items");
        out.open("array");
        for (const std::int64_t id : items) {
            out.open("dict");
            keyed("Track ID");
            out.integer(id);
            out.close("dict");
        }
        out.close("array");
        out.close("dict");
    };
    // Written whatever its size, even with no songs.
    playlist("music", QStringLiteral("Music"), allItems, true, nullptr);
    for (const ScannedPlaylistFile &file : input.playlistFiles) {
        std::vector<std::int64_t> items;
        // Entry order and repeats are kept, so a song listed twice appears twice; a skipped song
        // has no track to point to.
        for (const std::size_t index : file.songs) {
            const ScannedSong &song = input.songs[index];
            if (!song.skipped)
                items.push_back(song.earlier ? song.earlier["Track ID"].integer() : song.trackID);
        }
        // No smallest size applies here: a playlist file gives a playlist even when all its songs
        // were skipped.
        playlist("file:" + locationOfPath(file.file.path).toUtf8(),
                 displayName(baseName(file.file.path)), items, false, &file);
    }
    for (const auto &[key, group] : genres) {
        // A group of 9 is dropped and one of 10 is written. The test comes before the call, so a
        // dropped group uses up no id.
        if (group.items.size() >= smallestGroupPlaylist)
            playlist("genre:" + key.toUtf8(), group.name, group.items, false, nullptr);
    }
    for (const auto &[decade, group] : decades) {
        if (group.items.size() >= smallestGroupPlaylist)
            playlist("decade:" + QByteArray::number(decade), group.name, group.items, false,
                     nullptr);
    }
    for (const auto &[folder, group] : folders) {
        if (group.items.size() >= smallestGroupPlaylist)
            playlist("folder:" + folder, group.name, group.items, false, nullptr);
    }
    out.close("array");

    out.key(std::string_view(skippedFilesKey));
    out.open("array");
    // A second pass, because these stamps belong outside the Tracks dictionary, which was open
    // during the first.
    for (const ScannedSong &song : input.songs) {
        if (song.skipped)
            writeStamp(out, song.location, song.file);
    }
    out.close("array");
    out.close("dict");

    // Making the text of a large folder takes a moment, in which the player
    // may have cancelled: the earlier library is then left as it was.
    if (stop && stop->load()) {
        if (error)
            *error = QStringLiteral("stopped");
        return false;
    }
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(libraryFile).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot make the folder of ") + libraryFile;
        return false;
    }
    // All or nothing: a crash or a full disk while writing leaves the
    // earlier library (QSaveFile would rename a short file over it).
    const std::string text = out.finished();
    // A local text, since the caller may pass no `error`.
    QString reason;
    // fromRawData borrows the buffer without copying it, so `text` must stay alive and unchanged
    // until the call returns.
    if (!platform::writeWholeFile(
            libraryFile, QByteArray::fromRawData(text.data(), qsizetype(text.size())), &reason)) {
        if (error)
            *error = QStringLiteral("cannot write ") + libraryFile + QStringLiteral(": ") + reason;
        return false;
    }
    return true;
}

} // namespace library
