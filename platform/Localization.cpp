/*
 * Scans a pattern once, copying ordinary characters and replacing each recognised placeholder with
 * text that argumentText makes from a QVariant. Output goes to a separate string, so inserted text
 * is never scanned.
 */
#include "platform/Localization.h"

#include "platform/Numbers.h"

namespace platform {

namespace {

QString argumentText(const QVariant &argument, bool asInteger)
{
    if (!argument.isValid())
        return {};
    const bool isReal =
        argument.typeId() == QMetaType::Double || argument.typeId() == QMetaType::Float;
    // QVariant's own toLongLong would round 2.7 to 3; this path gives 2.
    if (asInteger && isReal) {
        // Truncated as "%d" shows a number that was cast to an integer.
        return QString::number(qlonglong(truncatedToInt64(argument.toDouble())));
    }
    if (asInteger)
        return QString::number(argument.toLongLong());
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
    if (isReal)
        return QString::number(argument.toDouble(), 'g', 15);
    return argument.toString();
}

} // namespace

QString format(const QString &pattern, const QVariantList &arguments)
{
    QString result;
    result.reserve(pattern.size());
    qsizetype nextArgument = 0;
    const qsizetype length = pattern.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = pattern.at(i);
        if (c != u'%' || i + 1 >= length) {
            result.append(c);
            continue;
        }
        qsizetype j = i + 1;
        if (pattern.at(j) == u'%') {
            result.append(u'%');
            i = j;
            continue;
        }
        // Optional position: digits followed by '$'.
        qsizetype position = -1;
        qsizetype k = j;
        while (k < length && pattern.at(k).isDigit())
            ++k;
        // Digits count only with the '$': "%2$@" gives index 1, while in "%5d" the '5' is then
        // read as the type and the text stays as written.
        if (k > j && k < length && pattern.at(k) == u'$') {
            position = pattern.mid(j, k - j).toLongLong() - 1;
            j = k + 1;
        }
        // Length modifiers of integers: l, ll.
        qsizetype conversion = j;
        while (conversion < length && pattern.at(conversion) == u'l' && conversion - j < 2)
            ++conversion;
        if (conversion >= length) {
            result.append(c);
            continue;
        }
        const QChar type = pattern.at(conversion);
        const bool isObject = type == u'@' && conversion == j;
        const bool isInteger = type == u'd' || type == u'i';
        if (!isObject && !isInteger) {
            // Only the '%' is copied and i stays on it, so the following characters go through the
            // loop as usual.
            result.append(c); // not ours: kept as written
            continue;
        }
        // A positioned placeholder does not advance nextArgument: "%2$@ %@" takes the second
        // argument, then the first.
        const qsizetype index = position >= 0 ? position : nextArgument++;
        if (index >= 0 && index < arguments.size())
            result.append(argumentText(arguments.at(index), isInteger));
        i = conversion;
    }
    return result;
}

} // namespace platform
