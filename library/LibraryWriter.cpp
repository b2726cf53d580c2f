#include "library/LibraryWriter.h"

#include "library/AudioFormats.h"
#include "library/ParallelWork.h"

#include "platform/PropertyList.h"
#include "platform/WholeFileWrite.h"
#include "plist/PlistXmlWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace library {

namespace {

// The first 16 hexadecimal digits, upper case, of the SHA-1 of `identity`.
std::array<char, 16> persistentIDText(const QByteArray &identity)
{
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha1);
    std::array<char, 16> text;
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const auto byte = static_cast<unsigned char>(hash[qsizetype(i)]);
        text[2 * i] = "0123456789ABCDEF"[byte >> 4];
        text[2 * i + 1] = "0123456789ABCDEF"[byte & 0xF];
    }
    return text;
}

QString persistentID(const QByteArray &identity)
{
    const std::array<char, 16> text = persistentIDText(identity);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The library's text, key after value as a dictionary holds them. Texts
// from tags and file names may hold characters XML cannot carry (a tag may
// hold control characters): they become U+FFFD, as the preferences store
// them. A carriage return (a file name may hold one) is written as a
// reference, so that it reads back as itself and not as a line feed.
class LibraryXml
{
public:
    LibraryXml() = default;
    // Tracks written apart (on another thread) into a fragment of the text
    // at `depth`, whose text then follows the text taken before it.
    static LibraryXml fragment(int depth, std::size_t expectedSize)
    {
        return LibraryXml(plist::XmlWriter::fragment(depth, escapes, expectedSize));
    }
    std::string takeText() { return m_xml.takeText(); }
    int depth() const { return m_xml.depth(); }
    std::size_t size() const { return m_xml.size(); }

    void open(const char *element) { m_xml.open(element); }
    void close(const char *element) { m_xml.close(element); }
    void key(std::string_view key) { m_xml.key(key); }

    void text(std::string_view key, const QString &value)
    {
        m_xml.key(key);
        m_xml.string(utf8Of(value));
    }
    // A string in an array.
    void string(const QString &value) { m_xml.string(utf8Of(value)); }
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

    // The text as XML may carry it, in UTF-8, in a buffer of the writer's
    // that the next text takes over: a library's many texts make no
    // allocation each.
    std::string_view utf8Of(const QString &value)
    {
        const QString safe = platform::xmlSafeText(value);
        m_utf8.resize(std::size_t(m_encoder.requiredSpace(safe.size())));
        const char *end = m_encoder.appendToBuffer(m_utf8.data(), safe);
        return std::string_view(m_utf8.data(), std::size_t(end - m_utf8.data()));
    }

private:
    static constexpr plist::XmlWriter::Escapes escapes = plist::XmlWriter::Escapes::MarkupAndReturn;
    explicit LibraryXml(plist::XmlWriter xml) : m_xml(std::move(xml)) {}

    plist::XmlWriter m_xml{escapes, 1 << 20};
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    std::string m_utf8;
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
    const std::array<char, 16> persistent = persistentIDText(location);
    xml.text("Persistent ID", std::string_view(persistent.data(), persistent.size()));
    xml.text("Track Type", std::string_view("File"));
    xml.text("Location", track.location);
    xml.close("dict");
}

// The tracks' text, key and dictionary each, to stand where `xml` is: made
// in slices on several threads (a track's text is most of the time of a
// write), one piece of text a slice, in their order. The records are used
// up there too: letting go of their texts takes a while of its own.
std::vector<std::string> textOfTracks(const LibraryXml &xml, std::vector<TrackRecord> &tracks)
{
    constexpr std::size_t slice = 512;
    constexpr std::size_t bytesPerTrack = 1200;
    std::vector<std::string> texts((tracks.size() + slice - 1) / slice);
    forEachInParallel(texts.size(), workThreadCount(), [&](std::size_t i) {
        const std::size_t end = std::min(tracks.size(), (i + 1) * slice);
        LibraryXml part = LibraryXml::fragment(xml.depth(), (end - i * slice) * bytesPerTrack);
        for (std::size_t t = i * slice; t < end; ++t) {
            part.key(std::to_string(tracks[t].trackID));
            writeTrack(part, tracks[t]);
            tracks[t] = {};
        }
        texts[i] = part.takeText();
    });
    return texts;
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
    xml.integer(importTrackCountKey, origin.trackCount);
    xml.integer(importPlaylistCountKey, origin.playlistCount);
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

// Where the text goes as it is made: a copy beside the library file that
// replaces it only when the whole text is there. A crash or a full disk
// leaves the earlier library (QSaveFile would rename a short file over it).
// The copy is written on a thread of its own, while the next text is made.
class LibraryFile
{
public:
    explicit LibraryFile(const QString &libraryFile) : m_path(libraryFile)
    {
        if (!QDir().mkpath(QFileInfo(libraryFile).absolutePath())) {
            m_error = QStringLiteral("cannot make the folder of ") + libraryFile;
            return;
        }
        m_file = std::make_unique<platform::WholeFileWriter>(libraryFile);
        m_writer = std::thread([this] { writeWhatComes(); });
    }

    ~LibraryFile() { abandon(); }

    void append(std::string text)
    {
        if (!m_file || text.empty())
            return;
        std::unique_lock lock(m_mutex);
        // The text may come faster than the disk takes it: so much waits at most.
        m_taken.wait(lock, [this] { return m_waitingBytes < maxWaitingBytes; });
        m_waitingBytes += text.size();
        m_waiting.push_back(std::move(text));
        m_came.notify_one();
    }

    // The file replaced; false with the reason in `error`.
    bool commit(QString *error)
    {
        QString reason;
        const bool written = m_file && finishWriting() && m_file->commit(&reason);
        if (!written && error) {
            *error = !m_file
                         ? m_error
                         : QStringLiteral("cannot write ") + m_path + QStringLiteral(": ") + reason;
        }
        m_file.reset();
        return written;
    }

    // The earlier library stays, and the copy goes.
    void abandon()
    {
        {
            std::lock_guard lock(m_mutex);
            m_waiting.clear(); // never to be written
            m_waitingBytes = 0;
            m_taken.notify_one();
        }
        finishWriting();
        m_file.reset();
    }

private:
    static constexpr std::size_t maxWaitingBytes = std::size_t(64) << 20;

    void writeWhatComes()
    {
        for (;;) {
            std::string text;
            {
                std::unique_lock lock(m_mutex);
                m_came.wait(lock, [this] { return !m_waiting.empty() || m_ending; });
                if (m_waiting.empty())
                    return;
                text = std::move(m_waiting.front());
                m_waiting.pop_front();
                m_waitingBytes -= text.size();
                m_taken.notify_one();
            }
            m_file->append(QByteArrayView(text.data(), qsizetype(text.size())));
        }
    }

    // Waits for all the text to be written; true when the thread was there.
    bool finishWriting()
    {
        if (!m_writer.joinable())
            return false;
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
            m_came.notify_one();
        }
        m_writer.join();
        return true;
    }

    QString m_path;
    std::unique_ptr<platform::WholeFileWriter> m_file;
    QString m_error;
    std::mutex m_mutex;
    std::condition_variable m_came;  // text to write, or the end
    std::condition_variable m_taken; // room for more
    std::deque<std::string> m_waiting;
    std::size_t m_waitingBytes = 0;
    bool m_ending = false;
    std::thread m_writer; // joined before the rest goes
};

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

    Text(const QString &libraryFile, const std::map<QString, std::int64_t> &earlierPlaylistIDs)
        : file(libraryFile), ids(earlierPlaylistIDs)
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
                writePendingTracks();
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

    void addTrack(TrackRecord track)
    {
        trackIDs.push_back(track.trackID);
        pendingTracks.push_back(std::move(track));
        if (pendingTracks.size() >= tracksAtATime)
            writePendingTracks();
    }

    void writePendingTracks()
    {
        file.append(xml.takeText());
        for (std::string &text : textOfTracks(xml, pendingTracks))
            file.append(std::move(text));
        pendingTracks.clear();
    }

    // What the text holds goes to the file once it is this long.
    void sendWhenLong()
    {
        if (xml.size() >= std::size_t(1) << 20)
            file.append(xml.takeText());
    }

    // Tracks are held until this many can be written at once, so that a
    // library of many thousand tracks keeps a few records besides its text.
    static constexpr std::size_t tracksAtATime = 8192;

    LibraryFile file; // the text before what `xml` holds
    LibraryXml xml;
    std::vector<TrackRecord> pendingTracks;
    PlaylistIDs ids;
    std::vector<std::int64_t> trackIDs; // for the master playlist
    Part part = Part::Tracks;
    bool outOfOrder = false; // a record came after its part: save() fails
};

LibraryWriter::LibraryWriter(const QString &libraryFile, const LibraryHeader &header)
    : m_text(std::make_unique<Text>(libraryFile, header.earlierPlaylistIDs))
{
    writeHeader(m_text->xml, header);
    if (header.importOrigin)
        writeImportOrigin(m_text->xml, *header.importOrigin);
    m_text->xml.key("Tracks");
    m_text->xml.open("dict");
}

LibraryWriter::~LibraryWriter() = default;

void LibraryWriter::addTrack(TrackRecord track)
{
    if (m_text->enter(Text::Part::Tracks))
        m_text->addTrack(std::move(track));
}

void LibraryWriter::addPlaylist(const PlaylistRecord &playlist)
{
    if (m_text->enter(Text::Part::Playlists)) {
        writePlaylist(m_text->xml, playlist, false, m_text->ids);
        m_text->sendWhenLong();
    }
}

void LibraryWriter::addSkippedFile(const StampedFile &file)
{
    if (m_text->enter(Text::Part::SkippedFiles)) {
        writeStamp(m_text->xml, file);
        m_text->sendWhenLong();
    }
}

WriteOutcome LibraryWriter::save(QString *error, const std::atomic<bool> *stop)
{
    if (!m_text->enter(Text::Part::End)) {
        m_text->file.abandon();
        if (error)
            *error = QStringLiteral("the library's records came out of order");
        return WriteOutcome::Failed;
    }
    m_text->file.append(m_text->xml.finish());
    // Making the text of a large folder takes a moment, in which the player
    // may have cancelled: the earlier library is then left as it was.
    if (stop && stop->load()) {
        m_text->file.abandon();
        return WriteOutcome::Stopped;
    }
    return m_text->file.commit(error) ? WriteOutcome::Written : WriteOutcome::Failed;
}

} // namespace library
