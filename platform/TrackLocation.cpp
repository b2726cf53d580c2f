#include "platform/TrackLocation.h"

#include "platform/FileNames.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace platform {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes a path. '+' stays a plus: file URLs are no form data.
// Nothing for a broken escape or an encoded NUL (which would cut the path
// short). Bytes that are no UTF-8 (a file named in Latin-1) are kept as the
// bytes they are (see FileNames.h), so the same file is opened.
std::optional<QString> percentDecoded(QByteArrayView encoded)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '%') {
            if (i + 2 >= encoded.size())
                return std::nullopt;
            const int high = hexDigit(encoded[i + 1]);
            const int low = hexDigit(encoded[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0')
            return std::nullopt;
        bytes.append(c);
    }
    return fileNameFromBytes(bytes);
}

bool isDriveLetter(QStringView text)
{
    return text.size() == 2 && text[0].isLetter() && text[0].unicode() < 128 &&
           (text[1] == u':' || text[1] == u'|');
}

// "/C:/x" or "/C:" as a drive path "C:/x".
std::optional<QString> drivePath(const QString &path)
{
    if (path.size() < 3 || path[0] != u'/' || !isDriveLetter(QStringView(path).mid(1, 2)))
        return std::nullopt;
    if (path.size() > 3 && path[3] != u'/')
        return std::nullopt;
    QString drive = path.mid(1);
    drive[1] = u':';
    if (drive.size() == 2)
        drive += u'/';
    return drive;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The spellings a name may have on disk. ASCII has one, and almost every
// path is ASCII: normalising it would only cost.
QStringList unicodeForms(const QString &text)
{
    QStringList forms{text};
    if (isAscii(text))
        return forms;
    for (const auto form : {QString::NormalizationForm_C, QString::NormalizationForm_D}) {
        const QString other = text.normalized(form);
        if (!forms.contains(other))
            forms.append(other);
    }
    return forms;
}

// An existing file (not a folder) at `base` followed by one of the Unicode
// forms of `path`. Only the track's part is recast: the folder the library
// lies in is a real path of this system, spelled as it is.
QString existingFile(const QString &base, const QString &path)
{
    for (const QString &form : unicodeForms(path)) {
        const QString candidate = base + form;
        if (isExistingFile(candidate))
            return candidate;
    }
    return {};
}

QStringList components(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

// A path component as it is compared: the volumes music libraries come
// from (HFS+, APFS, NTFS) ignore case and Unicode form by default, and so
// does this comparison.
QString folded(const QString &component)
{
    if (isAscii(component))
        return component.toCaseFolded();
    return component.normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace

QString decodedPathForLocation(const QString &location)
{
    static const QLatin1String scheme("file:");
    if (!location.startsWith(scheme, Qt::CaseInsensitive))
        return {};
    QString rest = location.mid(scheme.size());
    // A raw '?' or '#' starts a query or fragment; in a name they are escaped.
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'?' || rest[i] == u'#') {
            rest.truncate(i);
            break;
        }
    }

    QString host;
    QString encodedPath = rest;
    if (rest.startsWith(u"//")) {
        const qsizetype slash = rest.indexOf(u'/', 2);
        if (slash < 0)
            return {};
        host = rest.mid(2, slash - 2);
        encodedPath = rest.mid(slash);
    }
    if (!encodedPath.startsWith(u'/'))
        return {};

    // A library writes its URLs in ASCII; raw non-ASCII letters of a
    // hand-made one are taken as the UTF-8 they would encode to.
    const std::optional<QString> path = percentDecoded(encodedPath.toUtf8());
    const std::optional<QString> decodedHost = percentDecoded(host.toUtf8());
    if (!path || !decodedHost)
        return {};

    if (decodedHost->isEmpty() || decodedHost->compare(u"localhost", Qt::CaseInsensitive) == 0)
        return drivePath(*path).value_or(*path);
    if (isDriveLetter(*decodedHost)) { // "file://C:/x", as some writers put it
        QString drive = *decodedHost + *path;
        drive[1] = u':';
        return drive;
    }
    return QStringLiteral("//") + *decodedHost + *path; // a network share
}

TrackLocator::TrackLocator(const LibraryPlace &place)
{
    for (const QString &part : components(decodedPathForLocation(place.musicFolder)))
        m_musicFolderParts.append(folded(part));
    if (!place.locatedMusicFolder.isEmpty() && QFileInfo(place.locatedMusicFolder).isDir()) {
        m_located = QDir::cleanPath(place.locatedMusicFolder) + u'/';
        for (const QString &part : components(place.locatedReplaces))
            m_replacedParts.append(folded(part));
        // Also the base of the ordinary re-rooting, first of all.
        m_bases.append(m_located);
    }
    if (place.libraryFile.isEmpty())
        return;
    for (const QString &name : place.musicFolderNames)
        m_musicFolderNames.append(folded(name));
    const QString libraryFolder = QFileInfo(place.libraryFile).absolutePath();
    QStringList bases{libraryFolder};
    for (const QString &name : place.musicFolderNames)
        bases.append(libraryFolder + u'/' + name);
    for (const QString &base : bases) {
        if (QFileInfo(base).isDir())
            m_bases.append(base + u'/');
    }
}

bool TrackLocator::isMusicFolderName(const QString &component) const
{
    // Most components differ in length from every name: no folding for them.
    bool sameLength = false;
    for (const QString &name : m_musicFolderNames)
        sameLength = sameLength || name.size() == component.size();
    return sameLength && m_musicFolderNames.contains(folded(component));
}

// The part of a track's path that lies below the library's music folder,
// or else below the last folder of a music folder name it passes. Empty
// when there is none, or when it could climb out of where it is put.
QString TrackLocator::relativeMusicPath(const QString &path) const
{
    const QStringList parts = components(path);
    qsizetype start = -1;

    if (!m_musicFolderParts.isEmpty() && m_musicFolderParts.size() < parts.size()) {
        bool below = true;
        for (qsizetype i = 0; below && i < m_musicFolderParts.size(); ++i)
            below = folded(parts[i]) == m_musicFolderParts[i];
        if (below)
            start = m_musicFolderParts.size();
    }
    if (start < 0) {
        for (qsizetype i = parts.size() - 2; i >= 0; --i) {
            if (isMusicFolderName(parts[i])) {
                start = i + 1;
                break;
            }
        }
    }
    if (start < 0)
        return {};
    const QStringList relative = parts.mid(start);
    for (const QString &part : relative) {
        if (part == u"." || part == u"..")
            return {};
    }
    return relative.join(u'/');
}

QString TrackLocator::localPathForDecodedPath(const QString &path) const
{
    if (path.isEmpty())
        return {};

    // Only a path of this system's own form is looked at where it stands:
    // "C:/x" would be taken relative to the working folder, and "//host/x"
    // as "/host/x".
    if (path.startsWith(u'/') && !path.startsWith(u"//")) {
        const QString found = existingFile(QString(), path);
        if (!found.isEmpty())
            return found;
    }

    if (!m_located.isEmpty() && !m_replacedParts.isEmpty()) {
        const QStringList parts = components(path);
        bool below = m_replacedParts.size() < parts.size();
        for (qsizetype i = 0; below && i < m_replacedParts.size(); ++i)
            below = folded(parts[i]) == m_replacedParts[i];
        const QStringList relative = below ? parts.mid(m_replacedParts.size()) : QStringList();
        if (below && !relative.contains(u"..") && !relative.contains(u".")) {
            const QString found = existingFile(m_located, relative.join(u'/'));
            if (!found.isEmpty())
                return found;
        }
    }
    if (m_bases.isEmpty())
        return {};
    const QString relative = relativeMusicPath(path);
    if (relative.isEmpty())
        return {};
    for (const QString &base : m_bases) {
        const QString found = existingFile(base, relative);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString TrackLocator::localPath(const QString &location) const
{
    return localPathForDecodedPath(decodedPathForLocation(location));
}

QString localPathForLocation(const QString &location, const LibraryPlace &place)
{
    return TrackLocator(place).localPath(location);
}

} // namespace platform
