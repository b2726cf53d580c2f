#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

// File names on this system are bytes, not always UTF-8. Qt's own
// conversion turns a byte that is no UTF-8 into U+FFFD, which names another
// file or none. These two keep every byte: a byte that does not belong to
// valid UTF-8 travels as the lone surrogate U+DC80 + (byte - 0x80), and
// turns back into that same byte on the way to the system.
QString fileNameFromBytes(QByteArrayView bytes);
QByteArray bytesOfFileName(const QString &name);

// Whether a regular file (after symbolic links) lies at `path`, asked by
// the name's own bytes.
bool isExistingFile(const QString &path);

} // namespace platform
