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

// True for the QVariant types a property-list number or boolean reads as
// (integers, reals, booleans), which the typed accessors convert among.
bool isNumber(const QVariant &value);

// Reads a property-list file; nothing when it cannot be read, with the
// reader's "line L, column C: ..." text in `error` when asked for.
std::optional<QVariant> readPropertyList(const QString &path, QString *error = nullptr);

// Writes a QVariant tree as an XML property list (Apple's DOCTYPE, plist
// version 1.0, readable by Python's plistlib). Map keys come out sorted.
// Numbers of any integral type become <integer>, float and double <real>,
// QDateTime <date> (UTC, whole seconds), QByteArray <data>, QStringList an
// array of strings. Answers nothing when the tree holds a value of any
// other type (or a null QVariant), which a property list cannot express,
// a date outside the years 1 to 9999, or a text that XML cannot carry
// (see storedForm).
std::optional<QByteArray> toXmlPropertyList(const QVariant &value);

// The tree as writing it and reading it back would give: integers as
// qlonglong, reals as double, string lists as lists, dates in UTC to the
// second, and every character that XML 1.0 cannot carry (control
// characters other than tab, line feed and carriage return, U+FFFE,
// U+FFFF, unpaired surrogates) in strings and keys replaced by U+FFFD, so
// that a text typed or pasted by the player can always be stored. Values
// a property list cannot hold are left as they are.
QVariant storedForm(const QVariant &value);

// The text with every character XML cannot carry (as storedForm says)
// replaced by U+FFFD; the text itself when there is none.
QString xmlSafeText(const QString &text);

// Writes the file atomically (writeWholeFile): a crash or a full disk at any
// moment leaves the old file or the new one, never a mix. False with a reason in `error`
// when the value cannot be expressed or the file cannot be written.
bool writePropertyList(const QString &path, const QVariant &value, QString *error = nullptr);

} // namespace platform
