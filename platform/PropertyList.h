#pragma once

#include <plist/Plist.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// Property lists as QVariant trees, the form the preferences and the
// bundle hand out:
//   dict -> QVariantMap, array -> QVariantList, string -> QString,
//   integer -> qlonglong, real -> double, true/false -> bool,
//   date -> QDateTime (UTC), data -> QByteArray.

// Converts a node of a document read by plist::readFile / readBuffer;
// an invalid Value gives an invalid QVariant.
QVariant toVariant(const plist::Value &value);

// Reads a property-list file; nothing when it cannot be read, with the
// reader's "line L, column C: ..." text in `error` when asked for.
std::optional<QVariant> readPropertyList(const QString &path, QString *error = nullptr);

// Writes a QVariant tree as an XML property list (Apple's DOCTYPE, plist
// version 1.0, readable by Python's plistlib). Map keys come out sorted.
// Numbers of any integral type become <integer>, float and double <real>,
// QDateTime <date> (UTC, whole seconds), QByteArray <data>, QStringList an
// array of strings. Answers nothing when the tree holds a value of any
// other type (or a null QVariant), which a property list cannot express.
std::optional<QByteArray> toXmlPropertyList(const QVariant &value);

// Writes the file atomically (QSaveFile): a crash at any moment leaves the
// old file or the new one, never a mix. False with a reason in `error`
// when the value cannot be expressed or the file cannot be written.
bool writePropertyList(const QString &path, const QVariant &value, QString *error = nullptr);

} // namespace platform
