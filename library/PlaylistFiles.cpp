/*
 * Turns a playlist file into absolute byte paths: a bounded read of the file, a parser picked by
 * its format, and one shared resolver for the entries found. The parsers differ in how they find
 * entries; what an entry means (file URL, other scheme, relative path, Windows separators) is
 * settled in the resolver, which answers an empty path for one to be dropped. Repeated entries
 * stay repeated.
 */
#include "library/PlaylistFiles.h"

#include "library/AudioFormats.h"
#include "library/RegularFile.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace library {

namespace {

// Playlist files are small; one of many megabytes is no playlist.
constexpr qint64 largestPlaylistFile = 16 * 1024 * 1024;

// Opened by its bytes (QFile would recode a name that is no UTF-8), and
// only while it is a regular file: a FIFO would keep the scan waiting.
QByteArray contentsOf(const QByteArray &path, bool *cut)
{
    const RegularFile::Opened opened = RegularFile::open(path);
    // `cut` is not written on this path, so the caller gives it a value beforehand.
    if (!opened.file)
        return {};
    QByteArray contents(qsizetype(std::min<std::int64_t>(opened.file->size(), largestPlaylistFile)),
                        Qt::Uninitialized);
    const std::int64_t got = opened.file->readAt(contents.data(), contents.size(), 0);
    contents.truncate(qsizetype(got));
    if (cut) {
        // One byte past the limit tells a file of exactly 16 MB, which was read whole, from a
        // longer one.
        char more;
        *cut = got == largestPlaylistFile && opened.file->readAt(&more, 1, got) == 1;
    }
    return contents;
}

// A line as a player's writer left it: some end each line with a NUL.
QByteArray trimmedLine(const QByteArray &line)
{
    QByteArray trimmed = line.trimmed();
    // Trimmed again after each NUL, as more may stand before it: "a.mp3\r\0" becomes "a.mp3".
    while (trimmed.endsWith('\0'))
        trimmed = trimmed.chopped(1).trimmed();
    return trimmed;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// One entry as a path, or empty when it names no local file.
QByteArray resolvedEntry(QByteArray entry, const QByteArray &folder, bool isUri)
{
    entry = entry.trimmed();
    if (entry.isEmpty())
        return {};
    const QByteArray lower = entry.left(8).toLower();
    if (lower.startsWith("file:")) {
        entry = entry.mid(5);
        if (entry.startsWith("//")) {
            const qsizetype slash = entry.indexOf('/', 2);
            const QByteArray host = entry.mid(2, slash < 0 ? -1 : slash - 2).toLower();
            if (slash < 0 || (!host.isEmpty() && host != "localhost"))
                return {};
            entry = entry.mid(slash);
        }
        entry = QByteArray::fromPercentEncoding(entry);
    } else {
        const qsizetype colon = entry.indexOf(':');
        const qsizetype slash = entry.indexOf('/');
        // A colon after the first slash belongs to a name, so "Disc/Part 1: Dawn.mp3" stays a
        // path; one at index 1 may follow a drive letter.
        if (colon > 1 && (slash < 0 || colon < slash))
            return {}; // http:, https: and the like
        // An M3U or PLS path may hold a real '%', so only entries known to be URIs are decoded.
        if (isUri)
            entry = QByteArray::fromPercentEncoding(entry);
        // "Disc 1\a.mp3" becomes "Disc 1/a.mp3"; an entry that has a '/' keeps its backslashes,
        // which are valid in names here.
        if (!entry.contains('/'))
            entry.replace('\\', '/'); // written on Windows
    }
    // Decoding can bring in a NUL ("%00"), at which the system would end the path early.
    if (entry.isEmpty() || entry.contains('\0'))
        return {};
    return entry.startsWith('/') ? entry : folder + '/' + entry;
}

std::vector<QByteArray> m3uEntries(const QByteArray &contents, const QByteArray &folder)
{
    std::vector<QByteArray> entries;
    QByteArray text = contents;
    // Left in, the byte order mark would become part of the first path or hide a leading '#'.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = trimmedLine(line);
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        if (QByteArray path = resolvedEntry(trimmed, folder, false); !path.isEmpty())
            entries.push_back(std::move(path));
    }
    return entries;
}

std::vector<QByteArray> plsEntries(const QByteArray &contents, const QByteArray &folder)
{
    std::vector<QByteArray> entries;
    for (const QByteArray &line : contents.split('\n')) {
        const QByteArray trimmed = trimmedLine(line);
        const qsizetype equals = trimmed.indexOf('=');
        // The number after "File" is not looked at: entries come in the order of their lines.
        // Splitting at the first '=' keeps any later one in the path.
        if (equals < 0 || !trimmed.left(4).toLower().startsWith("file"))
            continue;
        if (QByteArray path = resolvedEntry(trimmed.mid(equals + 1), folder, false);
            !path.isEmpty())
            entries.push_back(std::move(path));
    }
    return entries;
}

std::vector<QByteArray> xspfEntries(const QByteArray &contents, const QByteArray &folder)
{
    std::vector<QByteArray> entries;
    QXmlStreamReader xml(contents);
    bool inTrack = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"track") {
                // A location outside a track, such as the playlist's own, is no entry.
                inTrack = true;
            } else if (inTrack && xml.name() == u"location") {
                const QByteArray location = xml.readElementText().toUtf8();
                if (QByteArray path = resolvedEntry(location, folder, true); !path.isEmpty())
                    entries.push_back(std::move(path));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"track") {
            inTrack = false;
        }
    }
    return entries; // a broken file gives the entries read before the fault
}

} // namespace

std::vector<QByteArray> entriesOfPlaylistFile(const QByteArray &path, bool *cut)
{
    const QByteArray contents = contentsOf(path, cut);
    const QByteArray folder = folderOf(path);
    // A name of no known format is read as M3U, one path a line.
    switch (playlistFormatOf(path).value_or(PlaylistFormat::M3u)) {
    case PlaylistFormat::Pls:
        return plsEntries(contents, folder);
    case PlaylistFormat::Xspf:
        return xspfEntries(contents, folder);
    case PlaylistFormat::M3u:
        break;
    }
    return m3uEntries(contents, folder);
}

} // namespace library
