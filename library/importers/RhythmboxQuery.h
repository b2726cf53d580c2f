#pragma once

#include <QString>
#include <QXmlStreamReader>

#include <cstdint>
#include <optional>
#include <vector>

namespace library {

// A song of rhythmdb.xml with what an automatic playlist may ask of it.
struct RhythmboxEntry
{
    QString title, genre, artist, album, albumArtist, composer, comment, mediaType;
    QString location; // as the file holds it
    std::uint64_t trackNumber = 0, discNumber = 0;
    std::uint64_t duration = 0;                                           // seconds
    std::uint64_t fileSize = 0;                                           // bytes
    std::uint64_t mtime = 0, firstSeen = 0, lastSeen = 0, lastPlayed = 0; // seconds since 1970
    std::uint64_t playCount = 0, bitrate = 0;
    std::uint64_t date = 0; // a Julian day, day 1 the first of January of the year 1; 0 for none
    double rating = 0;      // 0 to 5 stars
    double bpm = 0;
    bool hidden = false;
};

// The year of a day of rhythmdb's "date", and the first and last day of a year.
int yearOfRhythmboxDate(std::uint64_t date);
std::uint64_t firstRhythmboxDateOf(int year);
std::uint64_t lastRhythmboxDateOf(int year);

// Rhythmbox's own loose matching: decomposed, without accents and
// punctuation, in lower case.
QString rhythmboxFolded(const QString &text);

// The query of an automatic playlist as playlists.xml keeps it: a
// <conjunction> of conditions on the songs' properties ("equals", "like",
// "greater", "current-time-within"...), which <disjunction> splits into
// alternatives and <subquery> nests. Evaluated as Rhythmbox does.
class RhythmboxQuery
{
public:
    RhythmboxQuery();
    ~RhythmboxQuery();
    RhythmboxQuery(RhythmboxQuery &&) noexcept;
    RhythmboxQuery &operator=(RhythmboxQuery &&) noexcept;

    // Reads the <conjunction> at whose start `reader` stands, up to its end.
    // Nothing when it holds a condition or property this reader does not
    // know; `error` then names it, and the reader stands after the element.
    static std::optional<RhythmboxQuery> read(QXmlStreamReader &reader, QString *error);

    // `now`: seconds since 1970, for "within the last ..." conditions.
    bool matches(const RhythmboxEntry &entry, std::int64_t now) const;

private:
    struct Condition;
    using Conjunction = std::vector<Condition>;

    // Reads up to the end of the element at whose start `reader` stands,
    // whatever it holds; false, with the first fault in `error`, when a
    // condition could not be read.
    static bool readConjunction(QXmlStreamReader &reader, std::vector<Conjunction> &alternatives,
                                QString *error);
    static bool readCondition(QXmlStreamReader &reader, Condition &condition, QString *error);
    static bool matchesAny(const std::vector<Conjunction> &alternatives,
                           const RhythmboxEntry &entry, std::int64_t now);

    std::vector<Conjunction> m_alternatives;
};

// How an automatic playlist orders and limits what its query finds.
struct RhythmboxSelection
{
    QString sortKey; // a column of Rhythmbox's song list ("Artist", "Rating", "PlayCount"...)
    bool descending = false;
    enum class Limit
    {
        None,
        Count, // songs
        Size,  // megabytes
        Time   // seconds
    } limit = Limit::None;
    std::uint64_t limitValue = 0;
};

// Whether Rhythmbox's song list has the column `sortKey` (empty: unsorted).
bool isRhythmboxSortKey(const QString &sortKey);

// The songs of `candidates` (indices into `entries`, in the library's
// order) in the selection's order, cut at its limit.
std::vector<std::size_t> selectRhythmboxEntries(const std::vector<RhythmboxEntry> &entries,
                                                std::vector<std::size_t> candidates,
                                                const RhythmboxSelection &selection);

} // namespace library
