#include "PropertyList.h"

#include <QDateTime>
#include <QSaveFile>
#include <QStringList>
#include <QTimeZone>
#include <QXmlStreamWriter>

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
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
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
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

bool writeValue(QXmlStreamWriter &xml, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        xml.writeStartElement(QStringLiteral("dict"));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            xml.writeTextElement(QStringLiteral("key"), it.key());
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
        xml.writeTextElement(QStringLiteral("string"), value.toString());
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
        const qulonglong number = value.toULongLong();
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return false;   // the reader takes signed 64-bit integers
        xml.writeTextElement(QStringLiteral("integer"), QString::number(number));
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        xml.writeTextElement(QStringLiteral("real"), realText(value.toDouble()));
        return true;
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return false;
        xml.writeTextElement(QStringLiteral("date"),
                             date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
        return true;
    }
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        return true;
    default:
        return false;
    }
}

} // namespace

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
    const plist::ReadResult result = plist::readFile(path.toStdString());
    if (!result) {
        if (error)
            *error = QString::fromStdString(result.error.toString());
        return std::nullopt;
    }
    return toVariant(result.document->root());
}

std::optional<QByteArray> toXmlPropertyList(const QVariant &value)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1);   // one tab, as Apple's writer
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral(
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    if (!writeValue(xml, value))
        return std::nullopt;
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

bool writePropertyList(const QString &path, const QVariant &value, QString *error)
{
    const std::optional<QByteArray> bytes = toXmlPropertyList(value);
    if (!bytes) {
        if (error)
            *error = QStringLiteral("the value holds something a property list cannot store");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace platform
