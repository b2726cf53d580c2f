/*
 * Converts file names between system bytes and QString, carrying bytes that are not valid UTF-8 as
 * lone low surrogates. Decoding tries Qt's converter first and walks the bytes through
 * validSequence only after an error. Encoding reverses the mapping, and isExistingFile uses it to
 * ask the system about a path.
 */
#include "platform/FileNames.h"

#include <QStringDecoder>

#include <sys/stat.h>

namespace platform {

namespace {

// Length of the valid UTF-8 sequence at `at`, 0 when there is none there
// (a stray continuation byte, a truncated or overlong sequence, an encoded
// surrogate or a code point past U+10FFFF).
int validSequence(QByteArrayView bytes, qsizetype at, char32_t *codePoint)
{
    // Plain char may be signed; the cast keeps bytes from 0x80 up positive for the range checks.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop so that a sequence cut off by the end is never read past it.
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

} // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    // Stateless makes an incomplete sequence at the end an error instead of remembered state.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t codePoint = 0;
        const int length = validSequence(bytes, at, &codePoint);
        if (length == 0) {
            // Takes one byte only, so the next may start a valid sequence. Bytes below 0x80 never
            // get here, hence 0xFF gives U+DCFF and nothing falls below U+DC80.
            text.append(QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[at]))));
            ++at;
            continue;
        }
        const char32_t one[] = {codePoint};
        text.append(QString::fromUcs4(one, 1));
        at += length;
    }
    return text;
}

QByteArray bytesOfFileName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes.append(QStringView(name).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // Without this skip, the low half of a real pair could pass for a carried byte: U+10080 is
        // D800 DC80.
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() &&
            QChar::isLowSurrogate(name[i + 1].unicode())) {
            ++i; // a proper pair stays in the run
            continue;
        }
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            // Text before the carried byte is written first to keep the order.
            flushRun(i);
            bytes.append(static_cast<char>(unit - 0xDC00));
            runStart = i + 1;
        }
    }
    flushRun(name.size());
    return bytes;
}

bool isExistingFile(const QString &path)
{
    struct stat status;
    return ::stat(bytesOfFileName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace platform
