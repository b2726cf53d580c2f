/*
 * Converts between QVariant trees and property-list files. Reading passes the parsed document
 * through toVariant, which copies it node by node. Writing lets writeValue walk the tree into a
 * buffer, and only a complete text is handed on to be written. One value that cannot be stored, at
 * any depth, fails the whole write. The writer does not call storedForm itself, so a caller that
 * wants bad characters replaced instead of refused must apply it first.
 */
#include "platform/PropertyList.h"

#include "platform/WholeFileWrite.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTimeZone>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace platform {

namespace {

// The size is passed along, so the view needs no terminating zero and zero bytes inside it do not
// cut the text short.
QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Gives the shortest text that reads back as the same double. For 0.1 one digit is enough, so the
// result is "0.1"; for 100.0 one digit gives "1e+02", which also reads back exactly and is kept.
QString realText(double value)
{
    // NaN and the infinities leave early: NaN equals nothing, so the search below could never
    // match, and the last step would add ".0" to their names.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Seventeen significant digits identify every double, so this is the fallback when nothing
    // shorter reads back the same.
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
    // Keeps a whole number recognisable as a real: 3.0 comes out of the search as "3" and is
    // written as "3.0".
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

// The gaps between the ranges are the other control characters, the surrogates, and U+FFFE and
// U+FFFF.
bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Walks the text by code point; an unpaired surrogate counts as U+FFFF,
// which is no XML character either.
template <typename Visit> void forEachCodePoint(const QString &text, Visit visit)
{
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        // A pair is visited once, with a length of two units: U+1F600, stored as D83D DE00,
        // arrives as one code point. The bounds check covers a high surrogate at the very end.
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
    bool valid = true;
    forEachCodePoint(
        text, [&valid](char32_t c, qsizetype, qsizetype) { valid = valid && isXmlCharacter(c); });
    return valid;
}

// Each bad code point becomes one replacement character, so "a", U+0001, "b" keeps its length of
// three. Good text is returned unchanged.
QString xmlSafeText(const QString &text)
{
    if (isXmlText(text))
        return text;
    QString safe;
    safe.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, qsizetype at, qsizetype units) {
        // Copies the original units instead of rebuilding them from the code point, which keeps a
        // surrogate pair whole.
        if (isXmlCharacter(c))
            safe.append(text.mid(at, units));
        else
            safe.append(QChar::ReplacementCharacter);
    });
    return safe;
}

// QXmlStreamWriter leaves a carriage return as it is, and every XML reader
// turns it into a line feed; a character reference keeps it.
void writeTextElement(QXmlStreamWriter &xml, const QString &element, const QString &text)
{
    if (!text.contains(u'\r')) {
        xml.writeTextElement(element, text);
        return;
    }
    xml.writeStartElement(element);
    // The split keeps empty pieces, so leading, trailing and repeated carriage returns each get
    // their own reference: "a\r\rb" gives three pieces and two references.
    const QStringList pieces = text.split(u'\r');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        if (!pieces[i].isEmpty())
            xml.writeCharacters(pieces[i]);
    }
    xml.writeEndElement();
}

// Writes as it walks, so a false result leaves elements open and the output half done; the caller
// must throw that output away. A failure in a child is passed straight up.
bool writeValue(QXmlStreamWriter &xml, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        xml.writeStartElement(QStringLiteral("dict"));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Keys are checked like strings, since they are written as element text too.
            if (!isXmlText(it.key()))
                return false;
            writeTextElement(xml, QStringLiteral("key"), it.key());
            if (!writeValue(xml, it.value()))
                return false;
        }
        xml.writeEndElement();
        return true;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant &element : list) {
            if (!writeValue(xml, element))
                return false;
        }
        xml.writeEndElement();
        return true;
    }
    case QMetaType::QString:
        if (!isXmlText(value.toString()))
            return false;
        writeTextElement(xml, QStringLiteral("string"), value.toString());
        return true;
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: {
        // 9223372036854775807 is the largest value accepted; one more is refused instead of
        // wrapping to a negative number.
        const qulonglong number = value.toULongLong();
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return false; // the reader takes signed 64-bit integers
        xml.writeTextElement(QStringLiteral("integer"), QString::number(number));
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        xml.writeTextElement(QStringLiteral("real"), realText(value.toDouble()));
        return true;
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // The year is tested in UTC because that is what gets written: half past midnight on 1
        // January of year 1 at UTC+1 falls before year 1 and is refused. The upper limit keeps the
        // year at four digits.
        if (!date.isValid() || date.toUTC().date().year() < 1 || date.toUTC().date().year() > 9999)
            return false;
        xml.writeTextElement(QStringLiteral("date"),
                             date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
        return true;
    }
    case QMetaType::QByteArray:
        // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
        xml.writeTextElement(QStringLiteral("data"),
                             QString::fromLatin1(value.toByteArray().toBase64()));
        return true;
    default:
        // A null QVariant ends here too, and so makes any list or map that holds it fail.
        return false;
    }
}

} // namespace

// Follows the type cases of writeValue and rebuilds containers from their converted elements. The
// two must change together, or a value kept in memory would differ from the one read back later.
QVariant storedForm(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return xmlSafeText(value.toString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &element : list)
            element = storedForm(element);
        return list;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QVariantMap stored;
        // Two keys that differ only in replaced characters become the same key, and the one later
        // in the map's order then wins.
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
        return QVariant::fromValue<qlonglong>(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return value; // refused by the writer
        return QVariant::fromValue<qlonglong>(value.toLongLong());
    case QMetaType::Float:
        // Widening keeps the float's exact value: 0.1f becomes about 0.10000000149, not 0.1.
        return value.toDouble();
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return value;
        // Whole seconds only, as the written text has no place for fractions. The year is not
        // checked here, so a date after 9999 is still refused by the writer.
        return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), QTimeZone::utc());
    }
    default:
        return value;
    }
}

// Goes by the stored type alone: a string such as "12" is not a number here.
bool isNumber(const QVariant &value)
{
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

QVariant toVariant(const plist::Value &value)
{
    if (!value.isValid())
        return {};
    switch (value.type()) {
    case plist::Type::Dict: {
        QVariantMap map;
        // Key and value are fetched by the same index. Should a key occur twice, insert lets the
        // later entry win.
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
        // The type is fixed to qlonglong, the same one storedForm gives, so a stored tree and one
        // read back hold their integers alike.
        return QVariant::fromValue<qlonglong>(value.integer());
    case plist::Type::Real:
        return value.real();
    case plist::Type::Boolean:
        return value.boolean();
    case plist::Type::Date:
        return QDateTime::fromSecsSinceEpoch(value.date(), QTimeZone::utc());
    case plist::Type::Data: {
        // Built from pointer and size, so zero bytes in the data are kept.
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
        if (error)
            *error = QString::fromStdString(result.error.toString());
        return std::nullopt;
    }
    // Converted while the result still holds the document; the tree returned has its own copies of
    // texts and bytes.
    return toVariant(result.document->root());
}

std::optional<QByteArray> toXmlPropertyList(const QVariant &value)
{
    // The value is written as the writer's root so that it starts at the
    // left margin under <plist>, as Apple's writer and plistlib lay it out.
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1); // one tab
    // Whatever was written to the buffer before the failure is dropped with it.
    if (!writeValue(xml, value))
        return std::nullopt;
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n";
    // Trimming removes only the white space that formatting puts around the root element; text
    // inside it is enclosed by its tags and stays as it is.
    bytes += body.trimmed();
    bytes += "\n</plist>\n";
    return bytes;
}

bool writePropertyList(const QString &path, const QVariant &value, QString *error)
{
    // The whole text is made before the path is touched, so a value that cannot be stored leaves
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
