#include "library/LibraryWriter.h"

#include "library/AudioFormats.h"

#include "platform/PropertyList.h"
#include "platform/WholeFileWrite.h"
#include "plist/PlistXmlWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <set>
#include <string>

namespace library {

namespace {

QString persistentID(const QByteArray &identity)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16).toUpper());
}

// The library's text, key after value as a dictionary holds them. Texts
// from tags and file names may hold characters XML cannot carry (a tag may
// hold control characters): they become U+FFFD, as the preferences store
// them. A carriage return (a file name may hold one) is written as a
// reference, so that it reads back as itself and not as a line feed.
class LibraryXml
{
public:
    void open(const char *element) { m_xml.open(element); }
    void close(const char *element) { m_xml.close(element); }
    void key(std::string_view key) { m_xml.key(key); }

    void text(std::string_view key, const QString &value)
    {
        m_xml.key(key);
        const QByteArray utf8 = platform::xmlSafeText(value).toUtf8();
        m_xml.string(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    }
    // A string in an array.
    void string(const QString &value)
    {
        const QByteArray utf8 = platform::xmlSafeText(value).toUtf8();
        m_xml.string(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    }
    void text(std::string_view key, std::string_view utf8)
    {
        m_xml.key(key);
        m_xml.string(utf8);
    }
    void integer(std::string_view key, std::int64_t value)
    {
        m_xml.key(key);
        m_xml.integer(value);
    }
    void date(std::string_view key, std::int64_t seconds)
    {
        m_xml.key(key);
        m_xml.date(seconds);
    }
    void flag(std::string_view key, bool value)
    {
        m_xml.key(key);
        m_xml.boolean(value);
    }

    std::string finish() { return m_xml.finish(); }

private:
    plist::XmlWriter m_xml{plist::XmlWriter::Escapes::MarkupAndReturn, 1 << 20};
};

// Gives each playlist the id it had in the earlier library, else one made
// from its persistent id, so a library written anew (its file deleted)
// keeps them too.
class PlaylistIDs
{
public:
    explicit PlaylistIDs(std::map<QString, std::int64_t> earlier) : m_earlier(std::move(earlier))
    {
        for (const auto &[key, id] : m_earlier)
            m_earlierIDs.insert(id);
    }

    std::int64_t idFor(const QString &persistent)
    {
        if (const auto found = m_earlier.find(persistent);
            found != m_earlier.end() && found->second > 0 && m_used.insert(found->second).second)
            return found->second;
        // The chooser stores the id as a 32-bit number.
        std::int64_t id = persistent.left(8).toLongLong(nullptr, 16) & 0x7FFFFFFF;
        while (id == 0 || m_used.count(id) || m_earlierIDs.count(id))
            id = (id + 1) & 0x7FFFFFFF;
        m_used.insert(id);
        return id;
    }

private:
    const std::map<QString, std::int64_t> m_earlier;
    std::set<std::int64_t> m_earlierIDs;
    std::set<std::int64_t> m_used;
};

void writeHeader(LibraryXml &xml, const LibraryHeader &header)
{
    xml.open("dict");
    xml.integer("Major Version", 1);
    xml.integer("Minor Version", 1);
    xml.text("Application Version", std::string_view("Tonrix"));
    xml.date("Date", header.date);
    xml.integer("Features", 5);
    xml.flag("Show Content Ratings", true);
    xml.text("Music Folder", header.musicFolder);
    xml.text("Library Persistent ID", persistentID(header.identity));
}

void writeTrack(LibraryXml &xml, const TrackRecord &track)
{
    const TrackTags &tags = track.tags;
    xml.open("dict");
    xml.integer("Track ID", track.trackID);
    xml.text("Name", tags.title);
    for (const auto &[key, value] :
         {std::pair("Artist", &tags.artist), std::pair("Album Artist", &tags.albumArtist),
          std::pair("Album", &tags.album), std::pair("Composer", &tags.composer),
          std::pair("Genre", &tags.genre)}) {
        if (!value->isEmpty())
            xml.text(key, *value);
    }
    for (const auto &[key, value] : {std::pair("Year", std::int64_t(tags.year)),
                                     std::pair("Track Number", std::int64_t(tags.trackNumber)),
                                     std::pair("Disc Number", std::int64_t(tags.discNumber)),
                                     std::pair("Total Time", tags.totalTime)}) {
        if (value > 0)
            xml.integer(key, value);
    }
    const QByteArray location = track.location.toUtf8();
    if (const AudioFormat *format = audioFormatOf(location))
        xml.text("Kind", format->kind);
    xml.integer("Size", track.file.size);
    xml.date("Date Modified", track.file.modified);
    if (track.dateAdded)
        xml.date("Date Added", *track.dateAdded);
    if (track.playCount)
        xml.integer("Play Count", *track.playCount);
    if (track.rating)
        xml.integer("Rating", *track.rating);
    xml.text("Persistent ID", persistentID(location));
    xml.text("Track Type", std::string_view("File"));
    xml.text("Location", track.location);
    xml.close("dict");
}

void writeStamp(LibraryXml &xml, const StampedFile &file)
{
    xml.open("dict");
    xml.text("Location", file.location);
    xml.integer("Size", file.stamp.size);
    xml.date("Date Modified", file.stamp.modified);
    xml.close("dict");
}

void writeImportOrigin(LibraryXml &xml, const ImportOrigin &origin)
{
    xml.key(importOriginKey);
    xml.open("dict");
    xml.text(importProgramKey, origin.program);
    xml.integer(importVersionKey, origin.version);
    xml.key(importFilesKey);
    xml.open("array");
    for (const ImportedFile &file : origin.files) {
        xml.open("dict");
        xml.text("Path", file.path);
        xml.integer("Size", file.size);
        xml.integer("Modified", file.modifiedMsecs);
        xml.close("dict");
    }
    xml.close("array");
    xml.key(importLeftOutKey);
    xml.open("dict");
    for (const auto &[reason, count] : origin.leftOut)
        xml.integer(std::string_view(reason.constData(), std::size_t(reason.size())), count);
    xml.close("dict");
    xml.key(importProblemsKey);
    xml.open("array");
    for (const QString &problem : origin.problems)
        xml.string(problem);
    xml.close("array");
    xml.close("dict");
}

void writePlaylist(LibraryXml &xml, const PlaylistRecord &playlist, bool master, PlaylistIDs &ids)
{
    const QString persistent = persistentID(playlist.identity);
    xml.open("dict");
    xml.text("Name", playlist.name);
    if (master) {
        xml.flag("Master", true);
        xml.flag("Visible", false);
    }
    xml.integer("Playlist ID", ids.idFor(persistent));
    xml.text("Playlist Persistent ID", persistent);
    if (!playlist.group.isEmpty())
        xml.text(playlistGroupKey, QString::fromLatin1(playlist.group));
    if (playlist.sourceFile) {
        xml.key(playlistFileKey);
        writeStamp(xml, *playlist.sourceFile);
    }
    xml.flag("All Items", true);
    xml.key("Playlist Items");
    xml.open("array");
    for (const std::int64_t id : playlist.trackIDs) {
        xml.open("dict");
        xml.integer("Track ID", id);
        xml.close("dict");
    }
    xml.close("array");
    xml.close("dict");
}

bool saveText(const QString &libraryFile, const std::string &text, QString *error)
{
    if (!QDir().mkpath(QFileInfo(libraryFile).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot make the folder of ") + libraryFile;
        return false;
    }
    // All or nothing: a crash or a full disk while writing leaves the
    // earlier library (QSaveFile would rename a short file over it).
    QString reason;
    if (!platform::writeWholeFile(
            libraryFile, QByteArray::fromRawData(text.data(), qsizetype(text.size())), &reason)) {
        if (error)
            *error = QStringLiteral("cannot write ") + libraryFile + QStringLiteral(": ") + reason;
        return false;
    }
    return true;
}

} // namespace

// The library's text so far, and what its next parts need to know.
struct LibraryWriter::Text
{
    enum class Part
    {
        Tracks,
        Playlists,
        SkippedFiles,
        End
    };

    explicit Text(const std::map<QString, std::int64_t> &earlierPlaylistIDs)
        : ids(earlierPlaylistIDs)
    {
    }

    // Closes the parts before `next` and opens it; false, and nothing
    // written from then on, when `next` is a part already closed.
    bool enter(Part next)
    {
        if (next < part)
            outOfOrder = true;
        for (; !outOfOrder && part < next; part = Part(int(part) + 1)) {
            if (part == Part::Tracks) {
                xml.close("dict");
                xml.key("Playlists");
                xml.open("array");
                writePlaylist(xml, {QStringLiteral("Music"), "music", trackIDs, {}}, true, ids);
            } else if (part == Part::Playlists) {
                xml.close("array");
                xml.key(skippedFilesKey);
                xml.open("array");
            } else {
                xml.close("array");
                xml.close("dict");
            }
        }
        return !outOfOrder;
    }

    LibraryXml xml;
    PlaylistIDs ids;
    std::vector<std::int64_t> trackIDs; // for the master playlist
    Part part = Part::Tracks;
    bool outOfOrder = false; // a record came after its part: save() fails
};

LibraryWriter::LibraryWriter(const LibraryHeader &header)
    : m_text(std::make_unique<Text>(header.earlierPlaylistIDs))
{
    writeHeader(m_text->xml, header);
    if (header.importOrigin)
        writeImportOrigin(m_text->xml, *header.importOrigin);
    m_text->xml.key("Tracks");
    m_text->xml.open("dict");
}

LibraryWriter::~LibraryWriter() = default;

void LibraryWriter::addTrack(const TrackRecord &track)
{
    if (!m_text->enter(Text::Part::Tracks))
        return;
    m_text->xml.key(std::to_string(track.trackID));
    writeTrack(m_text->xml, track);
    m_text->trackIDs.push_back(track.trackID);
}

void LibraryWriter::addPlaylist(const PlaylistRecord &playlist)
{
    if (m_text->enter(Text::Part::Playlists))
        writePlaylist(m_text->xml, playlist, false, m_text->ids);
}

void LibraryWriter::addSkippedFile(const StampedFile &file)
{
    if (m_text->enter(Text::Part::SkippedFiles))
        writeStamp(m_text->xml, file);
}

WriteOutcome LibraryWriter::save(const QString &libraryFile, QString *error,
                                 const std::atomic<bool> *stop)
{
    if (!m_text->enter(Text::Part::End)) {
        if (error)
            *error = QStringLiteral("the library's records came out of order");
        return WriteOutcome::Failed;
    }
    const std::string text = m_text->xml.finish();
    // Making the text of a large folder takes a moment, in which the player
    // may have cancelled: the earlier library is then left as it was.
    if (stop && stop->load())
        return WriteOutcome::Stopped;
    return saveText(libraryFile, text, error) ? WriteOutcome::Written : WriteOutcome::Failed;
}

} // namespace library
