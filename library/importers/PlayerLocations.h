#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace library {

// What a location another program stores names.
struct PlayerLocation
{
    enum class Kind
    {
        File,    // `path` holds the local file's path, in the system's bytes
        NotFile, // a URL of another scheme, or of another host
        Empty    // nothing, or no path at all
    };
    Kind kind = Kind::Empty;
    QByteArray path;
};

// A file URL ("file:///home/a%20b.mp3", "file://localhost/...", or one
// whose characters are not encoded, as some programs keep them) or an
// absolute path. Percent escapes turn into the bytes they stand for, so a
// name that is no UTF-8 keeps its bytes.
PlayerLocation playerLocationOf(QByteArrayView location);

} // namespace library
