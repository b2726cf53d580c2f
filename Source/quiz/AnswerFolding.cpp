/*
 * Turns an answer's text into a key for comparing. keyForAnswer reads a year as a number and hands
 * everything else to keyForText, which works in stages: foldedLetters evens out the characters,
 * withoutTrailingNote cuts notes until none is left, and collapsedSeparators joins the rest with
 * single spaces. The order matters, because the note words are matched in lower case and the notes
 * are found by the brackets and dashes that the last stage removes.
 */
#include "Source/quiz/AnswerFolding.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <array>

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The combining diacritics that accents of Latin and Greek letters decompose
// into.
bool isDiacritic(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

bool isInvisible(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format || c == 0x034F ||     // grapheme joiner
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF); // variation selectors
}

bool takesAccentsOff(char32_t base)
{
    const QChar::Script script = QChar::script(base);
    return script == QChar::Script_Latin || script == QChar::Script_Greek;
}

// Decomposed, without format characters and Latin or Greek accents, case
// folded and composed again.
QString foldedLetters(QStringView text)
{
    // ASCII has nothing to decompose, drop or compose, so folding its case gives the same result
    // as the long way.
    if (isAscii(text))
        return text.toString().toCaseFolded();
    const QList<uint> decomposed =
        text.toString().normalized(QString::NormalizationForm_KD).toUcs4();
    std::u32string kept;
    kept.reserve(std::size_t(decomposed.size()));
    // No letter yet: 0 is neither Latin nor Greek, so a mark at the very start is kept.
    char32_t base = 0;
    for (const uint code : decomposed) {
        const auto c = char32_t(code);
        if (isInvisible(c))
            continue;
        // "é" arrives as "e" and U+0301; the base is Latin, so the mark goes and "e" stays. "й"
        // arrives as "и" and U+0306 and keeps its mark, which the last normalisation joins again.
        // A mark never becomes the base, so several in a row are judged by the same letter.
        if (isDiacritic(c)) {
            if (takesAccentsOff(base))
                continue;
        } else {
            base = c;
        }
        kept.push_back(c);
    }
    // Qt folds case one letter for one; the full folding also makes "ß"
    // "ss", as "Straße" and "STRASSE" are one word.
    return QString::fromUcs4(kept.data(), qsizetype(kept.size()))
        .toCaseFolded()
        .replace(u'\u00df', QStringLiteral("ss"))
        .normalized(QString::NormalizationForm_KC);
}

bool isDash(QChar c)
{
    return c.category() == QChar::Punctuation_Dash;
}

// Words of a note that mark it as naming a version of the same song or album.
bool namesAVersion(QStringView note)
{
    // Compared as whole words in lower case: the note must be folded already, and "alive" doesn't
    // count as "live".
    static const std::array<QStringView, 22> words = {
        u"remaster", u"remastered", u"live",         u"edit",     u"version", u"mix",
        u"remix",    u"remixed",    u"bonus",        u"demo",     u"mono",    u"stereo",
        u"acoustic", u"unplugged",  u"instrumental", u"single",   u"ep",      u"deluxe",
        u"edition",  u"feat",       u"ft",           u"featuring"};
    qsizetype start = -1;
    // Goes one step past the end, so that a word closing the note is looked up too.
    for (qsizetype i = 0; i <= note.size(); ++i) {
        const bool inWord = i < note.size() && note[i].isLetterOrNumber();
        if (inWord && start < 0)
            start = i;
        if (!inWord && start >= 0) {
            const QStringView word = note.mid(start, i - start);
            if (std::find(words.begin(), words.end(), word) != words.end())
                return true;
            start = -1;
        }
    }
    return false;
}

// Where a bracketed note that closes `text` opens, or -1.
qsizetype openingOfClosingNote(QStringView text)
{
    // `text` must not be empty, which keyForText's loop sees to.
    const QChar close = text.back();
    const QChar open = close == u')' ? u'(' : close == u']' ? u'[' : QChar();
    if (open.isNull())
        return -1;
    // Counting back from the end pairs nested brackets: "song (live (mono))" gives the first "(",
    // where the depth returns to 0. Brackets of the other kind aren't counted.
    int depth = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] == close)
            ++depth;
        else if (text[i] == open && --depth == 0)
            return i;
    }
    return -1;
}

// Where a "feat." note begins: its word after a space, or -1.
qsizetype startOfFeaturing(QStringView text)
{
    for (const QStringView word : {QStringView(u" feat."), QStringView(u" feat "),
                                   QStringView(u" ft."), QStringView(u" featuring ")}) {
        // The list's order decides, not the place in the text. The space after "feat" keeps
        // "feather" from matching.
        const qsizetype at = text.indexOf(word);
        if (at > 0)
            return at;
    }
    return -1;
}

// `text` less one trailing version note, or nothing when it ends in none.
// What stands before a note must keep something: a title that is all note
// stays as it is.
std::optional<QStringView> withoutTrailingNote(QStringView text)
{
    const auto before = [&text](qsizetype end) -> std::optional<QStringView> {
        const QStringView rest = text.left(end).trimmed();
        if (rest.isEmpty())
            return std::nullopt;
        return rest;
    };
    const qsizetype open = openingOfClosingNote(text);
    // The note is what stands between the brackets: in "song (live)" `open` is 5 and the size 11,
    // so 4 characters are taken.
    if (open > 0 && namesAVersion(text.mid(open + 1, text.size() - open - 2)))
        return before(open);
    // Starts and ends one short of the edges, so that both neighbours exist. A hyphen inside a
    // word has no spaces around it and is passed over.
    for (qsizetype i = text.size() - 2; i > 0; --i) {
        if (isDash(text[i]) && text[i - 1].isSpace() && text[i + 1].isSpace()) {
            if (namesAVersion(text.mid(i + 1)))
                return before(i);
            // Only the last spaced dash is judged; an earlier one would take ordinary words of the
            // title along with the note.
            break;
        }
    }
    const qsizetype featuring = startOfFeaturing(text);
    if (featuring > 0)
        return before(featuring);
    return std::nullopt;
}

bool separates(char32_t c)
{
    // Symbols such as "+" and "$" are not punctuation to Qt and stay in the key.
    return QChar::isSpace(c) || QChar::isPunct(c) || QChar::category(c) == QChar::Other_Control;
}

QString collapsedSeparators(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // A separator is only remembered, and written as a space once another character follows; so
    // none stands at either end. "don't stop" becomes "don t stop".
    bool pending = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is judged as one character and copied as two units, which the extra
        // step at the loop's end accounts for.
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        if (separates(c)) {
            pending = true;
        } else {
            if (pending && !out.isEmpty())
                out.append(u' ');
            pending = false;
            out.append(text.mid(i, pair ? 2 : 1));
        }
        if (pair)
            ++i;
    }
    return out;
}

} // namespace

QString AnswerFolding::keyForText(QStringView text)
{
    // `rest` is a view into this string, which has to outlive it.
    const QString letters = foldedLetters(text);
    QStringView rest = QStringView(letters).trimmed();
    // Notes can be stacked: "song (live) - 2009 remaster" becomes "song (live)", then "song". Each
    // cut shortens the text, so the loop ends.
    while (!rest.isEmpty()) {
        const std::optional<QStringView> shorter = withoutTrailingNote(rest);
        if (!shorter)
            break;
        rest = *shorter;
    }
    QString key = collapsedSeparators(rest);
    if (key.isEmpty())
        key = letters.simplified();
    return key;
}

std::optional<std::int64_t> AnswerFolding::yearOfText(QStringView text)
{
    const QStringView digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Leading zeros vanish in the number, so "01970" and "1970" share a key. A number too large
    // for 64 bits fails like any other text.
    const qlonglong year = digits.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return std::int64_t(year);
}

QString AnswerFolding::keyForAnswer(std::string_view answerKey, QStringView text)
{
    if (answerKey == "Year") {
        // A year that can't be read as a number still gets a key, folded as text.
        if (const auto year = yearOfText(text))
            return QString::number(*year);
    }
    return keyForText(text);
}
