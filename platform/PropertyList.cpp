/*
 * Converts between QVariant trees and property lists, in both directions. Writing goes from
 * writePropertyList() through toXmlPropertyList() to writeValue(), which calls itself through
 * writeDict() and writeArray(); a single value that cannot be stored makes every level answer
 * false, and the file is not touched. Reading parses the file into a document and copies its nodes
 * with toVariant(). storedForm() applies the writer's conversions to a tree in memory, so its
 * cases have to stay in step with those of writeValue().
 */
#include "platform/PropertyList.h"

#include "platform/WholeFileWrite.h"
#include "plist/PlistXmlWriter.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString realText(double value)
{
    // NaN and the infinities are handled first: NaN equals nothing, itself included, so the
    // read-back test below could not succeed for it.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // 17 significant digits are enough to identify any double, so this text stands when no shorter
    // one reads back the same.
    QString text = QString::number(value, 'g', 17);
    // Round-trip precision sometimes shows noise ("0.10000000000000001");
    // the shortest form that reads back the same is nicer to a reader.
    for (int precision = 1; precision < 17; ++precision) {
        const QString shorter = QString::number(value, 'g', precision);
        if (shorter.toDouble() == value) {
            text = shorter;
            break;
        }
    }
    // Keeps a whole number recognisable as a real: 3 gives "3" and becomes "3.0". 100 already
    // matches at precision 1 as "1e+02" and stays so, since the exponent marks it.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

// Walks the text by code point; an unpaired surrogate counts as U+FFFF,
// which is no XML character either.
template <typename Visit> void forEachCodePoint(const QString &text, Visit visit)
{
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as unpaired. A proper pair is visited once, with its offset and a length of 2,
        // and its low half is then skipped.
        if (c.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text.at(i + 1)), i, 2);
            ++i;
        } else {
            visit(c.isSurrogate() ? char32_t(0xFFFF) : char32_t(c.unicode()), i, 1);
        }
    }
}

bool isXmlText(const QString &text)
{
    // Nearly every text is all of the plain plane below the surrogates.
    const ushort *units = text.utf16();
    // Failing this test does not make a text invalid: one with a carriage return, an emoji or a
    // character from U+E000 upwards just goes on to the full check. An empty text passes here.
    if (std::all_of(units, units + text.size(),
                    [](ushort u) { return (u >= 0x20 && u < 0xD800) || u == 0x9 || u == 0xA; }))
        return true;
    bool valid = true;
    forEachCodePoint(text, [&valid](char32_t c, qsizetype, qsizetype) {
        // The walk has no early exit, so the flag has to stay false once a character has failed.
        valid = valid && plist::isXmlCharacter(c);
    });
    return valid;
}

void writeText(plist::XmlWriter &xml, std::string_view element, const QString &text)
{
    // The view passed on points into this array, so the array needs a name and must live until the
    // call is over.
    const QByteArray utf8 = text.toUtf8();
    xml.text(element, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

bool writeValue(plist::XmlWriter &xml, const QVariant &value);

// Answering false leaves the element open in the writer. That does no harm because
// toXmlPropertyList() then drops the writer without calling finish().
bool writeDict(plist::XmlWriter &xml, const QVariantMap &map)
{
    if (map.isEmpty()) {
        xml.empty("dict");
        return true;
    }
    xml.open("dict");
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!isXmlText(it.key()))
            return false;
        writeText(xml, "key", it.key());
        if (!writeValue(xml, it.value()))
            return false;
    }
    xml.close("dict");
    return true;
}

bool writeArray(plist::XmlWriter &xml, const QVariantList &list)
{
    if (list.isEmpty()) {
        xml.empty("array");
        return true;
    }
    xml.open("array");
    for (const QVariant &element : list) {
        if (!writeValue(xml, element))
            return false;
    }
    xml.close("array");
    return true;
}

bool writeDate(plist::XmlWriter &xml, const QDateTime &date)
{
    // The year is checked in UTC because that is the form written: a local time just after
    // midnight on 1 January 10000, one hour ahead of UTC, still falls in 9999 and is accepted.
    if (!date.isValid() || date.toUTC().date().year() < 1 || date.toUTC().date().year() > 9999)
        return false;
    // Whole seconds, rounded down as the date's own text would show them.
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    // Integer division cuts towards zero, which would round times before 1970 up. For -1500 ms the
    // quotient is -1 and the remainder -500, so one more is taken off and -2 is written; -2000 ms
    // has no remainder and stays -2.
    xml.date(milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0));
    return true;
}

bool writeValue(plist::XmlWriter &xml, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return writeDict(xml, value.toMap());
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        // toList() turns a QStringList into a list of QString variants, so both kinds share one
        // path and each text is still checked.
        return writeArray(xml, value.toList());
    case QMetaType::QString:
        if (!isXmlText(value.toString()))
            return false;
        writeText(xml, "string", value.toString());
        return true;
    case QMetaType::Bool:
        xml.boolean(value.toBool());
        return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        xml.integer(value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return false; // the reader takes signed 64-bit integers
        xml.integer(value.toLongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // A float is widened first and written with the digits of that double: 0.1f comes out as
        // 0.10000000149011612.
        writeText(xml, "real", realText(value.toDouble()));
        return true;
    case QMetaType::QDateTime:
        return writeDate(xml, value.toDateTime());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        xml.data(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

QString xmlSafeText(const QString &text)
{
    if (isXmlText(text))
        return text;
    QString safe;
    // Each character is replaced by a single unit or copied as it is, so the result cannot outgrow
    // this reservation.
    safe.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, qsizetype at, qsizetype units) {
        if (plist::isXmlCharacter(c))
            safe.append(text.mid(at, units));
        else
            safe.append(QChar::ReplacementCharacter);
    });
    return safe;
}

QVariant storedForm(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return xmlSafeText(value.toString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        // toList() gave a list of its own, so its elements can be replaced in place without
        // changing the caller's value.
        for (QVariant &element : list)
            element = storedForm(element);
        return list;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QVariantMap stored;
        // Keys that differ only in characters XML cannot carry become equal here, and the one
        // later in the map's order keeps its value.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            stored.insert(xmlSafeText(it.key()), storedForm(it.value()));
        return stored;
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // The integer types gathered here fit a signed 64-bit number, so they need no range test;
        // the unsigned types that may not fit are tested below.
        return QVariant::fromValue<qlonglong>(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return value; // refused by the writer
        return QVariant::fromValue<qlonglong>(value.toLongLong());
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // Left as it is, because an invalid date has no time to convert and writeDate() refuses it
        // anyway.
        if (!date.isValid())
            return value;
        return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), QTimeZone::utc());
    }
    default:
        return value;
    }
}

bool isNumber(const QVariant &value)
{
    // A boolean counts as a number here, but a string of digits such as "12" does not.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Builds a full copy, level by level: texts and bytes are copied out of the document's views, so
// the result stays valid after readPropertyList() has let the document go.
QVariant toVariant(const plist::Value &value)
{
    if (!value.isValid())
        return {};
    switch (value.type()) {
    case plist::Type::Dict: {
        QVariantMap map;
        for (std::size_t i = 0; i < value.size(); ++i)
            map.insert(fromUtf8(value.keyAt(i)), toVariant(value.at(i)));
        return map;
    }
    case plist::Type::Array: {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(value.size()));
        for (std::size_t i = 0; i < value.size(); ++i)
            list.append(toVariant(value.at(i)));
        return list;
    }
    case plist::Type::String:
        return fromUtf8(value.string());
    case plist::Type::Integer:
        return QVariant::fromValue<qlonglong>(value.integer());
    case plist::Type::Real:
        return value.real();
    case plist::Type::Boolean:
        return value.boolean();
    case plist::Type::Date:
        // The date arrives as seconds since 1970, the same unit writeDate() hands to the writer.
        return QDateTime::fromSecsSinceEpoch(value.date(), QTimeZone::utc());
    case plist::Type::Data: {
        const std::string_view bytes = value.data();
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    }
    return {};
}

std::optional<QVariant> readPropertyList(const QString &path, QString *error)
{
    const plist::ReadResult result = plist::readFile(QFile::encodeName(path).toStdString());
    if (!result) {
        // The caller's text is set only on failure; after a successful read it still holds
        // whatever it held before.
        if (error)
            *error = QString::fromStdString(result.error.toString());
        return std::nullopt;
    }
    return toVariant(result.document->root());
}

std::optional<QByteArray> toXmlPropertyList(const QVariant &value)
{
    plist::XmlWriter xml(plist::XmlWriter::Escapes::MarkupQuoteAndReturn);
    if (!writeValue(xml, value))
        return std::nullopt;
    const std::string text = xml.finish();
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool writePropertyList(const QString &path, const QVariant &value, QString *error)
{
    // The whole tree is converted before the path is used, so a value that cannot be stored leaves
    // an existing file as it was.
    const std::optional<QByteArray> bytes = toXmlPropertyList(value);
    if (!bytes) {
        if (error)
            *error = QStringLiteral("the value holds something a property list cannot store");
        return false;
    }
    return writeWholeFile(path, *bytes, error);
}

} // namespace platform
