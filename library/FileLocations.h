#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace library {

// The file URL of a path in the system's bytes: every byte outside the
// unreserved characters and '/' percent-encoded, so a name that is no UTF-8
// keeps its bytes.
QString locationOfPath(const QByteArray &path);

// A file name for the player to read: UTF-8 as it is, anything else taken
// as Latin-1, the commonest encoding of older names.
QString displayName(QByteArrayView bytes);

// The name of the file at `path` without its folder and extension: the
// title of a song that has none.
QByteArray baseNameOfPath(const QByteArray &path);

} // namespace library
