/*
 * Reduces a stored location to a local path, splitting the URL while it is still encoded and
 * decoding last, so an escaped delimiter stays in the name.
 */
#include "library/importers/PlayerLocations.h"

namespace library {

PlayerLocation playerLocationOf(QByteArrayView location)
{
    QByteArray text = location.trimmed().toByteArray();
    if (text.isEmpty())
        return {};
    // A plain path is no URL: a '%' or '?' in it is kept as it stands.
    if (text.startsWith('/'))
        return {PlayerLocation::Kind::File, text};
    const qsizetype colon = text.indexOf(':');
    if (colon <= 0)
        return {};
    if (text.left(colon).toLower() != "file")
        return {PlayerLocation::Kind::NotFile, {}};
    text = text.mid(colon + 1);
    if (text.startsWith("//")) {
        const qsizetype slash = text.indexOf('/', 2);
        if (slash < 0)
            return {};
        const QByteArray host = text.mid(2, slash - 2).toLower();
        if (!host.isEmpty() && host != "localhost")
            return {PlayerLocation::Kind::NotFile, {}};
        text = text.mid(slash);
    }
    // A query or a fragment is no part of a file's name; an encoded '?' or
    // '#' is.
    const qsizetype end = text.indexOf('?') >= 0 ? text.indexOf('?') : text.indexOf('#');
    if (end >= 0)
        text.truncate(end);
    // "/a%20b%23.mp3" becomes "/a b#.mp3".
    QByteArray path = QByteArray::fromPercentEncoding(text);
    if (!path.startsWith('/'))
        return {};
    return {PlayerLocation::Kind::File, path};
}

} // namespace library
