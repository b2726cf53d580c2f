/*
 * Reads the conditions of an automatic playlist from XML, tests songs against them, and puts the
 * matching songs in order and cuts them to a limit. The conditions become a list of alternatives,
 * each a list of conditions that must all hold, and a subquery nests another such list. Property
 * and operator names are looked up, and folded values folded, once while reading, so that a test
 * only compares. Ordering and limiting stand apart from the query: they work on indexes into the
 * caller's entries and never on the conditions. Both halves compare texts through the same
 * folding.
 */
#include "library/importers/RhythmboxQuery.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <functional>

namespace library {

namespace {

// Rhythmbox counts days as GLib's dates do, from the first of January of
// the year 1; Qt's Julian days start 1721425 days earlier.
constexpr std::int64_t glibToJulianDay = 1721425;

enum class Op
{
    Equals,
    NotEqual,
    Greater, // at least the value, as Rhythmbox has it
    Less,    // at most the value
    Like,
    NotLike,
    Prefix,
    Suffix,
    Within,    // current-time-within: at most that many seconds ago
    NotWithin, // longer ago
    Subquery
};

// The order of the values carries meaning: isText takes everything up to SearchMatch for text, and
// isFolded everything from TitleFolded to SearchMatch. A new text property must go before
// TitleFolded, a folded one between TitleFolded and SearchMatch, and a number after SearchMatch.
// Type stands outside the texts because matchesAny answers it by itself.
enum class Prop
{
    Title,
    Genre,
    Artist,
    Album,
    AlbumArtist,
    Composer,
    Comment,
    Location,
    MediaType,
    TitleFolded,
    GenreFolded,
    ArtistFolded,
    AlbumFolded,
    AlbumArtistFolded,
    ComposerFolded,
    SearchMatch,
    Type,
    TrackNumber,
    DiscNumber,
    Duration,
    FileSize,
    Mtime,
    FirstSeen,
    LastSeen,
    LastPlayed,
    PlayCount,
    Bitrate,
    Date,
    Rating,
    Bpm,
    Hidden
};

// The enum value is kept as an int so that one lookUp serves both tables; the caller casts it back
// to the enum that belongs to the table it asked.
struct Named
{
    const char16_t *name;
    int value;
};

// Subquery has no row here, since readCondition recognises that element itself before it looks up
// an operator.
constexpr Named ops[] = {
    {u"equals", int(Op::Equals)},
    {u"not-equal", int(Op::NotEqual)},
    {u"greater", int(Op::Greater)},
    {u"less", int(Op::Less)},
    {u"like", int(Op::Like)},
    {u"not-like", int(Op::NotLike)},
    {u"prefix", int(Op::Prefix)},
    {u"suffix", int(Op::Suffix)},
    {u"current-time-within", int(Op::Within)},
    {u"current-time-not-within", int(Op::NotWithin)},
};

// rhythmdb.xml's element names of the properties.
constexpr Named props[] = {
    {u"title", int(Prop::Title)},
    {u"genre", int(Prop::Genre)},
    {u"artist", int(Prop::Artist)},
    {u"album", int(Prop::Album)},
    {u"album-artist", int(Prop::AlbumArtist)},
    {u"composer", int(Prop::Composer)},
    {u"comment", int(Prop::Comment)},
    {u"location", int(Prop::Location)},
    {u"media-type", int(Prop::MediaType)},
    {u"title-folded", int(Prop::TitleFolded)},
    {u"genre-folded", int(Prop::GenreFolded)},
    {u"artist-folded", int(Prop::ArtistFolded)},
    {u"album-folded", int(Prop::AlbumFolded)},
    {u"album-artist-folded", int(Prop::AlbumArtistFolded)},
    {u"composer-folded", int(Prop::ComposerFolded)},
    {u"search-match", int(Prop::SearchMatch)},
    {u"type", int(Prop::Type)},
    {u"track-number", int(Prop::TrackNumber)},
    {u"disc-number", int(Prop::DiscNumber)},
    {u"duration", int(Prop::Duration)},
    {u"file-size", int(Prop::FileSize)},
    {u"mtime", int(Prop::Mtime)},
    {u"first-seen", int(Prop::FirstSeen)},
    {u"last-seen", int(Prop::LastSeen)},
    {u"last-played", int(Prop::LastPlayed)},
    {u"play-count", int(Prop::PlayCount)},
    {u"bitrate", int(Prop::Bitrate)},
    {u"date", int(Prop::Date)},
    {u"rating", int(Prop::Rating)},
    {u"beats-per-minute", int(Prop::Bpm)},
    {u"hidden", int(Prop::Hidden)},
};

// Compares the whole name, case included, and gives nullopt for one the table lacks, which
// readCondition turns into an unreadable condition.
template <std::size_t N> std::optional<int> lookUp(const Named (&table)[N], QStringView name)
{
    for (const Named &entry : table) {
        if (name == QStringView(entry.name))
            return entry.value;
    }
    return std::nullopt;
}

bool isText(Prop prop)
{
    return prop <= Prop::SearchMatch;
}

bool isFolded(Prop prop)
{
    return prop >= Prop::TitleFolded && prop <= Prop::SearchMatch;
}

// Returns a reference into the entry, so it is good only as long as the entry. Folded and plain
// properties share one field; the folding is left to comparedText. The static empty string is
// there so that the remaining properties have something to refer to.
const QString &textOf(const RhythmboxEntry &entry, Prop prop)
{
    switch (prop) {
    case Prop::Title:
    case Prop::TitleFolded:
        return entry.title;
    case Prop::Genre:
    case Prop::GenreFolded:
        return entry.genre;
    case Prop::Artist:
    case Prop::ArtistFolded:
        return entry.artist;
    case Prop::Album:
    case Prop::AlbumFolded:
        return entry.album;
    case Prop::AlbumArtist:
    case Prop::AlbumArtistFolded:
        return entry.albumArtist;
    case Prop::Composer:
    case Prop::ComposerFolded:
        return entry.composer;
    case Prop::Comment:
        return entry.comment;
    case Prop::Location:
        return entry.location;
    case Prop::MediaType:
        return entry.mediaType;
    default:
        break;
    }
    static const QString none;
    return none;
}

// The property's text as a condition compares it: folded for the folded ones.
QString comparedText(const RhythmboxEntry &entry, Prop prop)
{
    const QString &text = textOf(entry, prop);
    return isFolded(prop) ? rhythmboxFolded(text) : text;
}

// Brings every numeric property to double so that matchesAny needs one comparison for all of them;
// whole numbers stay exact up to 2^53. Texts and Type would give 0, but matchesAny has dealt with
// them before it calls this.
double numberOf(const RhythmboxEntry &entry, Prop prop)
{
    switch (prop) {
    case Prop::TrackNumber:
        return double(entry.trackNumber);
    case Prop::DiscNumber:
        return double(entry.discNumber);
    case Prop::Duration:
        return double(entry.duration);
    case Prop::FileSize:
        return double(entry.fileSize);
    case Prop::Mtime:
        return double(entry.mtime);
    case Prop::FirstSeen:
        return double(entry.firstSeen);
    case Prop::LastSeen:
        return double(entry.lastSeen);
    case Prop::LastPlayed:
        return double(entry.lastPlayed);
    case Prop::PlayCount:
        return double(entry.playCount);
    case Prop::Bitrate:
        return double(entry.bitrate);
    case Prop::Date:
        return double(entry.date);
    case Prop::Rating:
        return entry.rating;
    case Prop::Bpm:
        return entry.bpm;
    case Prop::Hidden:
        return entry.hidden ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

// Whether every word of `words` lies in one of the song's texts, as the
// search box matches.
bool searchMatches(const RhythmboxEntry &entry, const QStringList &words)
{
    // The texts are searched one by one and not joined, so a word can't match across the end of
    // one and the start of the next. Different words may lie in different texts: "blue rain" finds
    // the title "Rain" by the artist "Blue Band". With no words at all, every song matches.
    const std::array<QString, 6> texts = {
        rhythmboxFolded(entry.title),    rhythmboxFolded(entry.artist),
        rhythmboxFolded(entry.album),    rhythmboxFolded(entry.albumArtist),
        rhythmboxFolded(entry.composer), rhythmboxFolded(entry.genre)};
    return std::all_of(words.begin(), words.end(), [&](const QString &word) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const QString &text) { return text.contains(word); });
    });
}

} // namespace

struct RhythmboxQuery::Condition
{
    Op op = Op::Equals;
    Prop prop = Prop::Title;
    QString text;      // folded already for a folded property
    QStringList words; // search-match's
    // The value as a number, 0 if it isn't one: seconds for the two time operators, a day count
    // for Date.
    double number = 0;
    // Alternatives as in the query itself; used only when op is Subquery, where prop, text and
    // number keep their defaults and mean nothing.
    std::vector<Conjunction> subquery;
};

// Date 0 stands for no date and gives year 0, a year QDate doesn't have. Day 1 becomes Julian day
// 1721426, the first of January of the year 1.
int yearOfRhythmboxDate(std::uint64_t date)
{
    return date == 0 ? 0 : QDate::fromJulianDay(std::int64_t(date) + glibToJulianDay).year();
}

// The year must be one QDate accepts, so not 0; callers keep that case apart. For 1994 this gives
// 727929.
std::uint64_t firstRhythmboxDateOf(int year)
{
    return std::uint64_t(QDate(year, 1, 1).toJulianDay() - glibToJulianDay);
}

// The counterpart of firstRhythmboxDateOf, with the same condition on the year; both ends belong
// to the year. For 1994 it gives 728293, 364 days after the first.
std::uint64_t lastRhythmboxDateOf(int year)
{
    return std::uint64_t(QDate(year, 12, 31).toJulianDay() - glibToJulianDay);
}

// Decomposing first splits an accented letter into its base letter and a combining mark, so that
// dropping the marks leaves the bare letter: "Été (Live)" becomes "ete live". Punctuation vanishes
// without leaving a space, so "AC/DC" becomes "acdc". Spaces and symbols such as "+" stay. Both
// sides of a comparison must pass through here, or they won't meet.
QString rhythmboxFolded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
            break;
        default:
            folded.append(c.toLower());
        }
    }
    return folded;
}

// These are defaulted here and not in the class because destroying or moving the stored conditions
// needs the complete Condition, which is defined only in this file.
RhythmboxQuery::RhythmboxQuery() = default;
RhythmboxQuery::~RhythmboxQuery() = default;
RhythmboxQuery::RhythmboxQuery(RhythmboxQuery &&) noexcept = default;
RhythmboxQuery &RhythmboxQuery::operator=(RhythmboxQuery &&) noexcept = default;

// The reader must stand on the start of the element that holds the conditions. One unreadable
// condition gives up the whole query, since leaving it out would change which songs match.
std::optional<RhythmboxQuery> RhythmboxQuery::read(QXmlStreamReader &reader, QString *error)
{
    RhythmboxQuery query;
    if (!readConjunction(reader, query.m_alternatives, error))
        return std::nullopt;
    return query;
}

// Conditions gather in the last alternative, and a disjunction element between them opens the
// next: A, B, disjunction, C gives {A, B} and {C}, that is (A and B) or C. Reading goes on after
// an unreadable condition, so that the reader ends at the close of this element and the caller can
// continue from there. A fault in the XML also gives false, but sets no text in `error`; the
// reader holds that one.
bool RhythmboxQuery::readConjunction(QXmlStreamReader &reader,
                                     std::vector<Conjunction> &alternatives, QString *error)
{
    bool readable = true;
    alternatives.emplace_back();
    while (reader.readNextStartElement()) {
        if (reader.name() == u"disjunction") {
            alternatives.emplace_back();
            reader.skipCurrentElement();
            continue;
        }
        Condition condition;
        // After the first failure a null `error` is passed, so the message names the first
        // unreadable condition and later ones don't overwrite it.
        if (readCondition(reader, condition, readable ? error : nullptr))
            alternatives.back().push_back(std::move(condition));
        else
            readable = false;
    }
    return readable && !reader.hasError();
}

bool RhythmboxQuery::readCondition(QXmlStreamReader &reader, Condition &condition, QString *error)
{
    // Copied, since the reader's name is a view that the next read invalidates, while the messages
    // below still need it.
    const QString element = reader.name().toString();
    if (element == u"subquery") {
        condition.op = Op::Subquery;
        bool readable = true;
        while (reader.readNextStartElement()) {
            // Only the first conjunction is taken. readConjunction adds an alternative even for an
            // empty element, so the list is no longer empty afterwards and later ones are skipped.
            // The call stands before `&& readable` so that it runs, and moves the reader on, in
            // any case.
            if (reader.name() == u"conjunction" && condition.subquery.empty())
                readable = readConjunction(reader, condition.subquery, error) && readable;
            else
                reader.skipCurrentElement();
        }
        return readable;
    }
    // The attribute has to be fetched before readElementText, which moves the reader to the end of
    // the element.
    const QString prop = reader.attributes().value(QLatin1String("prop")).toString();
    const std::optional<int> op = lookUp(ops, element);
    const std::optional<int> property = lookUp(props, prop);
    // Read before the names are checked, so that the element is used up even when the condition is
    // refused and the next read starts at its sibling.
    const QString value = reader.readElementText(QXmlStreamReader::SkipChildElements);
    if (!op || !property) {
        if (error) {
            *error = QStringLiteral("its condition <%1 prop=\"%2\"> is of no kind Tonrix knows")
                         .arg(element, prop);
        }
        return false;
    }
    condition.op = Op(*op);
    condition.prop = Prop(*property);
    const bool timed = condition.op == Op::Within || condition.op == Op::NotWithin;
    // Times are measured only on numbers, and beginnings and endings only on texts. Refusing the
    // other pairings here keeps them from reaching matchesAny, whose switches would answer them
    // with a plain false.
    if ((timed && isText(condition.prop)) ||
        ((condition.op == Op::Prefix || condition.op == Op::Suffix) && !isText(condition.prop))) {
        if (error)
            *error = QStringLiteral("its condition <%1 prop=\"%2\"> asks what the property cannot "
                                    "answer")
                         .arg(element, prop);
        return false;
    }
    // Folding may leave gaps: "rock & roll" loses its "&" and keeps two spaces in a row, and
    // SkipEmptyParts keeps an empty word from coming out of that.
    if (condition.prop == Prop::SearchMatch)
        condition.words = rhythmboxFolded(value).split(u' ', Qt::SkipEmptyParts);
    condition.text = isFolded(condition.prop) ? rhythmboxFolded(value) : value;
    condition.number = value.trimmed().toDouble();
    return true;
}

bool RhythmboxQuery::matches(const RhythmboxEntry &entry, std::int64_t now) const
{
    return matchesAny(m_alternatives, entry, now);
}

// True if at least one alternative has all its conditions hold. An alternative without conditions
// holds for every song, while a list without alternatives holds for none. Subqueries come back
// here with the same entry and the same `now`.
bool RhythmboxQuery::matchesAny(const std::vector<Conjunction> &alternatives,
                                const RhythmboxEntry &entry, std::int64_t now)
{
    // The order of the tests matters: a subquery has only a default prop, Type isn't among the
    // texts, and search-match counts as text but has no single field to compare. Each must be
    // answered before the general cases below.
    const auto holds = [&](const Condition &c) {
        // A subquery in which no conjunction was found sets no condition and so holds; without
        // this test the empty list would match nothing.
        if (c.op == Op::Subquery)
            return c.subquery.empty() || matchesAny(c.subquery, entry, now);
        if (c.prop == Prop::Type) {
            // Only songs come this far.
            const bool song = c.text == u"song";
            return c.op == Op::NotEqual || c.op == Op::NotLike ? !song : song;
        }
        if (c.prop == Prop::SearchMatch) {
            const bool found = searchMatches(entry, c.words);
            return c.op == Op::NotLike ? !found : found;
        }
        if (isText(c.prop)) {
            // Plain properties are compared as written, case included. For folded ones the entry
            // is folded here, and c.text was folded when the query was read.
            const QString text = comparedText(entry, c.prop);
            switch (c.op) {
            case Op::Like:
                return text.contains(c.text);
            case Op::NotLike:
                return !text.contains(c.text);
            case Op::Prefix:
                return text.startsWith(c.text);
            case Op::Suffix:
                return text.endsWith(c.text);
            case Op::Equals:
                return text == c.text;
            case Op::NotEqual:
                return text != c.text;
            case Op::Greater:
                return text.compare(c.text) >= 0;
            case Op::Less:
                return text.compare(c.text) <= 0;
            default:
                return false;
            }
        }
        const double value = numberOf(entry, c.prop);
        // The value is a time in seconds since 1970. With `now` 1000000 and a number of 86400 the
        // bound is 913600: a song at 913600 is still within, one at 913599 is not. A time of 0
        // falls on the "not within" side for any ordinary `now`.
        if (c.op == Op::Within)
            return value >= double(now) - c.number;
        if (c.op == Op::NotWithin)
            return value < double(now) - c.number;
        if (c.prop == Prop::Date) {
            // A date stands for its year: "equals 1994" is any day of 1994.
            const int year = yearOfRhythmboxDate(std::uint64_t(c.number));
            // Without a date in the condition both bounds are 0, so "equals" finds just the songs
            // whose date is 0, and firstRhythmboxDateOf isn't asked for a year that doesn't exist.
            // For a day in 1994 the bounds are 727929 and 728293, and "greater" and "less" both
            // include that year.
            const double first = year == 0 ? 0 : double(firstRhythmboxDateOf(year));
            const double last = year == 0 ? 0 : double(lastRhythmboxDateOf(year));
            switch (c.op) {
            case Op::Equals:
            case Op::Like:
                return value >= first && value <= last;
            case Op::NotEqual:
            case Op::NotLike:
                return value < first || value > last;
            case Op::Greater:
                return value >= first;
            case Op::Less:
                return value <= last;
            default:
                return false;
            }
        }
        // On numbers "like" and "not-like" have no meaning of their own and are taken as equal and
        // not equal.
        switch (c.op) {
        case Op::Equals:
        case Op::Like:
            return value == c.number;
        case Op::NotEqual:
        case Op::NotLike:
            return value != c.number;
        case Op::Greater:
            return value >= c.number;
        case Op::Less:
            return value <= c.number;
        default:
            return false;
        }
    };
    return std::any_of(alternatives.begin(), alternatives.end(), [&](const Conjunction &all) {
        return std::all_of(all.begin(), all.end(), holds);
    });
}

// --- Order and limit --------------------------------------------------------

namespace {

// A song's texts as the order compares them, folded once for every sort.
struct SortTexts
{
    QString title, artist, album, composer, genre, comment;
};

SortTexts sortTextsOf(const RhythmboxEntry &entry)
{
    return {rhythmboxFolded(entry.title), rhythmboxFolded(entry.artist),
            rhythmboxFolded(entry.album), rhythmboxFolded(entry.composer),
            rhythmboxFolded(entry.genre), rhythmboxFolded(entry.comment)};
}

// Holds references only, so it must not outlive the entry and the texts; sortEntries builds a pair
// of them for each comparison.
struct Sorted
{
    const RhythmboxEntry &entry;
    const SortTexts &texts;
};

using Compare = std::function<int(const Sorted &, const Sorted &)>;

// Three-way, so that a caller can go on to the next criterion on 0 and sortEntries can turn the
// order round by changing the sign.
template <typename T> int compareValues(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Album, disc, track: the order of an album's songs.
int compareAlbumOrder(const Sorted &a, const Sorted &b)
{
    if (const int c = compareValues(a.texts.album, b.texts.album))
        return c;
    if (const int c = compareValues(a.entry.discNumber, b.entry.discNumber))
        return c;
    if (const int c = compareValues(a.entry.trackNumber, b.entry.trackNumber))
        return c;
    return compareValues(a.texts.title, b.texts.title);
}

// usesTexts must be true for each comparison that reads `texts`, also by way of compareAlbumOrder.
// If it is false, sortEntries leaves the texts empty; they would then all compare equal and the
// order would be wrong without any error.
struct SortKey
{
    Compare compare;
    bool usesTexts;
};

// The order of Rhythmbox's column `key`; none for a column it has not.
std::optional<SortKey> sortKeyOf(const QString &key)
{
    using E = RhythmboxEntry;
    // Songs with the same text fall into album order, so an artist's songs come album by album.
    const auto byText = [](QString SortTexts::*field) {
        return SortKey{[field](const Sorted &a, const Sorted &b) {
                           if (const int c = compareValues(a.texts.*field, b.texts.*field))
                               return c;
                           return compareAlbumOrder(a, b);
                       },
                       true};
    };
    // Takes a field of any type that has `<`, which is why Location, a text, goes through it too:
    // it is compared unfolded. There is no second criterion; ties stay as they were.
    const auto byNumber = [](auto E::*field) {
        return SortKey{[field](const Sorted &a, const Sorted &b) {
                           return compareValues(a.entry.*field, b.entry.*field);
                       },
                       false};
    };
    if (key == u"Title")
        return SortKey{[](const Sorted &a, const Sorted &b) {
                           return compareValues(a.texts.title, b.texts.title);
                       },
                       true};
    if (key == u"Artist")
        return byText(&SortTexts::artist);
    if (key == u"Composer")
        return byText(&SortTexts::composer);
    if (key == u"Genre")
        return byText(&SortTexts::genre);
    if (key == u"Comment")
        return byText(&SortTexts::comment);
    if (key == u"Album" || key == u"Track")
        return SortKey{compareAlbumOrder, true};
    if (key == u"Year")
        return SortKey{[](const Sorted &a, const Sorted &b) {
                           // Compares the full day count and not the year, so album order decides
                           // only between songs of the very same date.
                           if (const int c = compareValues(a.entry.date, b.entry.date))
                               return c;
                           return compareAlbumOrder(a, b);
                       },
                       true};
    if (key == u"Location")
        return byNumber(&E::location);
    if (key == u"Time")
        return byNumber(&E::duration);
    if (key == u"Rating")
        return byNumber(&E::rating);
    if (key == u"PlayCount")
        return byNumber(&E::playCount);
    if (key == u"LastPlayed")
        return byNumber(&E::lastPlayed);
    if (key == u"FirstSeen")
        return byNumber(&E::firstSeen);
    if (key == u"LastSeen")
        return byNumber(&E::lastSeen);
    if (key == u"Quality")
        return byNumber(&E::bitrate);
    if (key == u"BPM")
        return byNumber(&E::bpm);
    return std::nullopt;
}

// Reorders `candidates`, which are indexes into `entries`; the entries themselves don't move.
// `texts` runs parallel to `candidates`, so neither may be moved during the sort. What gets sorted
// is `order`, the positions in both, and the result is put together from it afterwards.
void sortEntries(const std::vector<RhythmboxEntry> &entries, std::vector<std::size_t> &candidates,
                 const SortKey &key, bool descending)
{
    // Made at full size even when no texts are needed, since the comparison below refers to
    // texts[a] and texts[b] either way.
    std::vector<SortTexts> texts(candidates.size());
    if (key.usesTexts) {
        for (std::size_t i = 0; i < candidates.size(); ++i)
            texts[i] = sortTextsOf(entries[candidates[i]]);
    }
    std::vector<std::size_t> order(candidates.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Descending changes the sign instead of reversing the result, so songs that compare equal
    // keep their given order both ways. The sign covers the whole comparison: by Artist
    // descending, the albums and tracks of an artist run backwards too.
    const int sign = descending ? -1 : 1;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return sign * key.compare({entries[candidates[a]], texts[a]},
                                  {entries[candidates[b]], texts[b]}) <
               0;
    });
    std::vector<std::size_t> sorted(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = candidates[order[i]];
    candidates = std::move(sorted);
}

} // namespace

// An empty key is valid and means unsorted; selectRhythmboxEntries then leaves the candidates in
// the order given.
bool isRhythmboxSortKey(const QString &sortKey)
{
    return sortKey.isEmpty() || sortKeyOf(sortKey).has_value();
}

// Sorting has to come before the limit, because the limit keeps the first songs of the order. A
// key sortKeyOf doesn't know leaves the order as it is, so a caller who wants to report one must
// ask isRhythmboxSortKey.
std::vector<std::size_t> selectRhythmboxEntries(const std::vector<RhythmboxEntry> &entries,
                                                std::vector<std::size_t> candidates,
                                                const RhythmboxSelection &selection)
{
    if (const std::optional<SortKey> key = sortKeyOf(selection.sortKey))
        sortEntries(entries, candidates, *key, selection.descending);
    if (selection.limit == RhythmboxSelection::Limit::None)
        return candidates;
    // As Rhythmbox fills such a list: songs in order as long as the next
    // one keeps within the limit.
    std::uint64_t total = 0;
    std::size_t taken = 0;
    for (const std::size_t index : candidates) {
        const RhythmboxEntry &entry = entries[index];
        // Anything that is neither Count nor Size adds up durations, so a new kind of limit needs
        // a branch of its own here.
        const std::uint64_t next =
            total + (selection.limit == RhythmboxSelection::Limit::Count  ? 1
                     : selection.limit == RhythmboxSelection::Limit::Size ? entry.fileSize
                                                                          : entry.duration);
        // The total is kept in bytes and only the comparison is in whole mebibytes, rounded down.
        // With a limit of 10, songs of 6 and 4.5 MiB make 10.5, measured as 10, and both are
        // taken; another 0.5 MiB makes 11 and ends the list.
        const std::uint64_t measured =
            selection.limit == RhythmboxSelection::Limit::Size ? next / (1024 * 1024) : next;
        // Stops at the first song that doesn't fit; a smaller one further on isn't tried. The
        // total is updated only after this test, so it covers just the songs taken.
        if (measured > selection.limitValue)
            break;
        total = next;
        ++taken;
    }
    candidates.resize(taken);
    return candidates;
}

} // namespace library
