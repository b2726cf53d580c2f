#include "library/LibraryTree.h"

#include "platform/PropertyList.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QStringDecoder>
#include <QTimeZone>
#include <QVariant>

#include <set>

namespace library {

namespace {

QString persistentID(const QByteArray &identity)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16).toUpper());
}

QString kindOf(const QByteArray &path)
{
    const QByteArray extension = path.mid(path.lastIndexOf('.') + 1).toLower();
    if (extension == "mp3")
        return QStringLiteral("MPEG audio file");
    if (extension == "m4a" || extension == "m4b" || extension == "mp4" || extension == "aac")
        return QStringLiteral("AAC audio file");
    if (extension == "flac")
        return QStringLiteral("FLAC audio file");
    if (extension == "ogg" || extension == "oga")
        return QStringLiteral("Ogg Vorbis audio file");
    if (extension == "opus")
        return QStringLiteral("Opus audio file");
    if (extension == "wav")
        return QStringLiteral("WAV audio file");
    return QStringLiteral("AIFF audio file");
}

QByteArray baseName(const QByteArray &path)
{
    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QDateTime dateOf(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

void putText(QVariantMap &track, const char *key, const QString &value)
{
    if (!value.isEmpty())
        track.insert(QString::fromLatin1(key), value);
}

void putNumber(QVariantMap &track, const char *key, std::int64_t value)
{
    if (value > 0)
        track.insert(QString::fromLatin1(key), qlonglong(value));
}

QVariantMap trackOf(const ScannedSong &song, const QDateTime &now)
{
    if (song.earlier)
        return platform::toVariant(song.earlier).toMap();
    const TrackTags &tags = *song.tags;
    QVariantMap track;
    track.insert(QStringLiteral("Track ID"), qlonglong(song.trackID));
    // A song without a title tag is known by its file's name.
    track.insert(QStringLiteral("Name"),
                 tags.title.isEmpty() ? displayName(baseName(song.file.path)) : tags.title);
    putText(track, "Artist", tags.artist);
    putText(track, "Album Artist", tags.albumArtist);
    putText(track, "Album", tags.album);
    putText(track, "Composer", tags.composer);
    putText(track, "Genre", tags.genre);
    putNumber(track, "Year", tags.year);
    putNumber(track, "Track Number", tags.trackNumber);
    putNumber(track, "Disc Number", tags.discNumber);
    putNumber(track, "Total Time", tags.totalTime);
    track.insert(QStringLiteral("Kind"), kindOf(song.file.path));
    track.insert(QStringLiteral("Size"), qlonglong(song.file.size));
    track.insert(QStringLiteral("Date Modified"), dateOf(song.file.modified));
    track.insert(QStringLiteral("Date Added"), now);
    track.insert(QStringLiteral("Persistent ID"), persistentID(song.location.toUtf8()));
    track.insert(QStringLiteral("Track Type"), QStringLiteral("File"));
    track.insert(QStringLiteral("Location"), song.location);
    return track;
}

QVariantMap stampOf(const QString &location, const FoundFile &file)
{
    return {{QStringLiteral("Location"), location},
            {QStringLiteral("Size"), qlonglong(file.size)},
            {QStringLiteral("Date Modified"), dateOf(file.modified)}};
}

// Gives each playlist the id it had in the earlier scan, else one derived
// from its persistent id, so a library scanned anew (its file deleted)
// keeps them too.
class PlaylistIDs
{
public:
    explicit PlaylistIDs(const std::map<QString, std::int64_t> &earlier) : m_earlier(earlier) {}

    std::int64_t idFor(const QString &persistent)
    {
        if (const auto found = m_earlier.find(persistent);
            found != m_earlier.end() && found->second > 0 && m_used.insert(found->second).second)
            return found->second;
        // The chooser stores the id as a 32-bit number.
        std::int64_t id = persistent.left(8).toLongLong(nullptr, 16) & 0x7FFFFFFF;
        while (id == 0 || m_used.count(id) || isEarlierID(id))
            id = (id + 1) & 0x7FFFFFFF;
        m_used.insert(id);
        return id;
    }

private:
    bool isEarlierID(std::int64_t id) const
    {
        for (const auto &[key, earlierID] : m_earlier) {
            if (earlierID == id)
                return true;
        }
        return false;
    }

    const std::map<QString, std::int64_t> &m_earlier;
    std::set<std::int64_t> m_used;
};

struct Group
{
    QString name;
    QVariantList items;
};

} // namespace

QString locationOfPath(const QByteArray &path)
{
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

QString displayName(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

bool writeLibraryTree(const QString &libraryFile, const LibraryTreeInput &input, QString *error)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVariantMap tracks;
    QVariantList allItems;
    QVariantList skipped;
    // Playlists of genre (case folded), decade and first-level folder.
    std::map<QString, Group> genres;
    std::map<std::int64_t, Group> decades;
    std::map<QByteArray, Group> folders;
    std::vector<QVariantMap> itemOfSong(input.songs.size());

    for (std::size_t i = 0; i < input.songs.size(); ++i) {
        const ScannedSong &song = input.songs[i];
        if (song.skipped) {
            skipped.append(stampOf(song.location, song.file));
            continue;
        }
        const QVariantMap track = trackOf(song, now);
        const qlonglong id = track.value(QStringLiteral("Track ID")).toLongLong();
        tracks.insert(QString::number(id), track);
        const QVariantMap item{{QStringLiteral("Track ID"), id}};
        itemOfSong[i] = item;
        allItems.append(item);

        const QString genre = track.value(QStringLiteral("Genre")).toString();
        if (!genre.isEmpty()) {
            Group &group = genres[genre.toCaseFolded()];
            if (group.name.isEmpty())
                group.name = genre;
            group.items.append(item);
        }
        const qlonglong year = track.value(QStringLiteral("Year")).toLongLong();
        if (year > 0) {
            Group &group = decades[year / 10 * 10];
            group.name = QStringLiteral("%1s").arg(year / 10 * 10);
            group.items.append(item);
        }
        if (song.inFolder && song.file.path.startsWith(input.folder + '/')) {
            const QByteArray relative = song.file.path.mid(input.folder.size() + 1);
            const qsizetype slash = relative.indexOf('/');
            if (slash > 0) {
                Group &group = folders[relative.left(slash)];
                group.name = displayName(relative.left(slash));
                group.items.append(item);
            }
        }
    }

    PlaylistIDs ids(input.earlierPlaylistIDs);
    QVariantList playlists;
    const auto addPlaylist = [&](const QByteArray &identity, const QString &name,
                                 const QVariantList &items, QVariantMap extra = {}) {
        const QString persistent = persistentID(identity);
        QVariantMap playlist = std::move(extra);
        playlist.insert(QStringLiteral("Name"), name);
        playlist.insert(QStringLiteral("Playlist ID"), qlonglong(ids.idFor(persistent)));
        playlist.insert(QStringLiteral("Playlist Persistent ID"), persistent);
        playlist.insert(QStringLiteral("All Items"), true);
        playlist.insert(QStringLiteral("Playlist Items"), items);
        playlists.append(playlist);
    };
    addPlaylist("music", QStringLiteral("Music"), allItems,
                {{QStringLiteral("Master"), true}, {QStringLiteral("Visible"), false}});
    for (const ScannedPlaylistFile &file : input.playlistFiles) {
        QVariantList items;
        for (const std::size_t song : file.songs) {
            if (!input.songs[song].skipped)
                items.append(itemOfSong[song]);
        }
        const QString location = locationOfPath(file.file.path);
        addPlaylist("file:" + location.toUtf8(), displayName(baseName(file.file.path)), items,
                    {{QString::fromLatin1(playlistFileKey), stampOf(location, file.file)}});
    }
    for (const auto &[key, group] : genres) {
        if (std::size_t(group.items.size()) >= smallestGroupPlaylist)
            addPlaylist("genre:" + key.toUtf8(), group.name, group.items);
    }
    for (const auto &[decade, group] : decades) {
        if (std::size_t(group.items.size()) >= smallestGroupPlaylist)
            addPlaylist("decade:" + QByteArray::number(decade), group.name, group.items);
    }
    for (const auto &[folder, group] : folders) {
        if (std::size_t(group.items.size()) >= smallestGroupPlaylist)
            addPlaylist("folder:" + folder, group.name, group.items);
    }

    const QString folderURL = locationOfPath(input.folder) + u'/';
    const QVariantMap library{
        {QStringLiteral("Major Version"), 1},
        {QStringLiteral("Minor Version"), 1},
        {QStringLiteral("Application Version"), QStringLiteral("Tonrix")},
        {QStringLiteral("Date"), now},
        {QStringLiteral("Features"), 5},
        {QStringLiteral("Show Content Ratings"), true},
        {QStringLiteral("Music Folder"), folderURL},
        {QStringLiteral("Library Persistent ID"), persistentID(input.folder)},
        {QStringLiteral("Tracks"), tracks},
        {QStringLiteral("Playlists"), playlists},
        {QString::fromLatin1(skippedFilesKey), skipped},
    };
    if (!QDir().mkpath(QFileInfo(libraryFile).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot make the folder of ") + libraryFile;
        return false;
    }
    return platform::writePropertyList(libraryFile, library, error);
}

} // namespace library
