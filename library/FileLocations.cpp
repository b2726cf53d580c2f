#include "library/FileLocations.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <iterator>

namespace library {

namespace {

// RFC 3986's unreserved characters, and the path's slashes, by byte.
constexpr std::array<bool, 256> keptBytes = [] {
    std::array<bool, 256> kept{};
    for (int c = 0; c < 256; ++c)
        kept[std::size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                               c == '~' || c == '/';
    return kept;
}();

bool keptAsItIs(char c)
{
    return keptBytes[static_cast<unsigned char>(c)];
}

} // namespace

// As QByteArray::toPercentEncoding("/") spells it, byte for byte (upper-case
// hexadecimal digits): the library's locations are the keys a rescan looks
// its tracks up by. Made in one string, as a scan makes one per file.
QString locationOfPath(const QByteArray &path)
{
    static constexpr char16_t scheme[] = u"file://";
    constexpr qsizetype schemeLength = qsizetype(std::size(scheme)) - 1;
    qsizetype length = schemeLength;
    for (const char c : path)
        length += keptAsItIs(c) ? 1 : 3;
    QString location(length, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(location.data());
    out = std::copy_n(scheme, schemeLength, out);
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    for (const char c : path) {
        if (keptAsItIs(c)) {
            *out++ = char16_t(c);
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        *out++ = u'%';
        *out++ = char16_t(hexDigits[byte >> 4]);
        *out++ = char16_t(hexDigits[byte & 0xF]);
    }
    return location;
}

QString displayName(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

QByteArray baseNameOfPath(const QByteArray &path)
{
    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0)
        name.truncate(dot);
    return name;
}

} // namespace library
