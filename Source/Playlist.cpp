/*
 * Turns a parsed music library into playlists and draws the quiz's answer choices from them.
 * playlistsWithLibrary indexes the tracks by id in a TrackTable, playlistWithPlaylist resolves a
 * playlist's items through that table, and collectAnswers then gathers the distinct values for
 * each answer key. possibleAnswers picks from these lists, so they must have been collected first.
 * Values are kept as string views, not copies: years point into m_yearText and the other texts
 * belong to the document, which table and playlists therefore share ownership of.
 */
#include "Playlist.h"

#include "ArrayAdditions.h"

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>

namespace {

// Must match the position of the year in Playlist::answerKeys, since collectAnswers handles that
// key apart from the text keys.
constexpr std::size_t yearKeyIndex = 4;

// The id a "Tracks" key stands for, when the key is the canonical decimal
// string of an integer (the only keys a "Track ID" can name).
std::optional<std::int64_t> trackIDOfKey(std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    std::int64_t id = 0;
    const char *end = key.data() + key.size();
    // Parsing must succeed and use up the whole key: "12a" stops early, and a number beyond 64
    // bits reports an error. Both are refused.
    const auto [stop, error] = std::from_chars(key.data(), end, id);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    const std::size_t firstDigit = key[0] == '-' ? 1 : 0;
    // The length test lets a plain "0" through, while "-07" is caught like "007".
    if (key.size() > firstDigit + 1 && key[firstDigit] == '0')
        return std::nullopt;  // "007" is not how the number 7 is written
    if (firstDigit == 1 && id == 0)
        return std::nullopt;  // nor is "-0"
    return id;
}

// Keeps the first occurrence of every distinct text, in order. An open-
// addressing set of indices: the lists can hold a value per track of the
// whole library, and a node-based set would allocate for each.
void removeDuplicates(std::vector<std::string_view> &values)
{
    if (values.size() < 2)
        return;
    // At least twice as many buckets as values, so an empty one always remains and the probing
    // below ends. The power of two lets a mask replace the modulo: 5 values give 16 buckets and
    // the mask 15.
    const std::size_t capacity = std::bit_ceil(values.size() * 2);
    const std::size_t mask = capacity - 1;
    constexpr std::uint32_t empty = UINT32_MAX;
    std::vector<std::uint32_t> buckets(capacity, empty);
    const std::hash<std::string_view> hash;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string_view value = values[i];
        std::size_t slot = hash(value) & mask;
        bool seen = false;
        while (buckets[slot] != empty) {
            // Buckets hold positions in the compacted front part of values, so a match is
            // confirmed on the text itself and equal hashes alone do not drop a value.
            if (values[buckets[slot]] == value) {
                seen = true;
                break;
            }
            slot = (slot + 1) & mask;
        }
        if (seen)
            continue;
        // kept never exceeds i, so this overwrites only values already examined. From a, b, a, c
        // the front becomes a, b, c.
        values[kept] = value;
        buckets[slot] = static_cast<std::uint32_t>(kept);
        ++kept;
    }
    values.resize(kept);
    values.shrink_to_fit();
}

std::optional<std::size_t> answerKeyIndex(std::string_view key)
{
    const auto found = std::find(Playlist::answerKeys.begin(), Playlist::answerKeys.end(), key);
    if (found == Playlist::answerKeys.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - Playlist::answerKeys.begin());
}

// A key id is empty when the document does not know the key; the lookup then gives an empty value,
// as for a dictionary lacking the key.
plist::Value findKey(plist::Value dictionary, const std::optional<plist::KeyId> &key)
{
    return key ? dictionary.find(*key) : plist::Value();
}

} // namespace

// Builds an array sorted by id for the binary search in trackWithID. Keys that are no canonical
// integers are left out, and a value that is no dictionary leaves the table empty.
TrackTable::TrackTable(std::shared_ptr<const plist::Document> document, plist::Value tracks)
    : m_document(std::move(document))
{
    if (!tracks.isDict())
        return;
    const std::size_t count = tracks.size();
    m_entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (const auto id = trackIDOfKey(tracks.keyAt(i)))
            m_entries.push_back({*id, tracks.at(i)});
    }
    // Should an id occur twice, the stable sort keeps document order, and lower_bound then finds
    // the first of them.
    const auto byID = [](const Entry &a, const Entry &b) { return a.trackID < b.trackID; };
    // iTunes writes the tracks in ascending id order; sort only when needed.
    if (!std::is_sorted(m_entries.begin(), m_entries.end(), byID))
        std::stable_sort(m_entries.begin(), m_entries.end(), byID);
}

plist::Value TrackTable::trackWithID(std::int64_t trackID) const
{
    const auto found = std::lower_bound(
        m_entries.begin(), m_entries.end(), trackID,
        [](const Entry &entry, std::int64_t id) { return entry.trackID < id; });
    if (found == m_entries.end() || found->trackID != trackID)
        return {};
    return found->dictionary;
}

Playlist::Playlist(plist::Value playlist, std::shared_ptr<const plist::Document> document)
    : m_document(std::move(document)), playlistDictionary(playlist)
{
}

// Gives nothing when the entry is no dictionary or has no item array; an empty array still gives a
// playlist, without tracks. Items lacking an integer id or naming an unknown track are skipped,
// and a track listed twice is kept twice.
std::optional<Playlist> Playlist::playlistWithPlaylist(plist::Value playlist,
                                                       const TrackTable &tracks)
{
    if (!playlist.isDict())
        return std::nullopt;
    const plist::Value items = playlist["Playlist Items"];
    if (!items.isArray())
        return std::nullopt;

    Playlist result(playlist, tracks.document());
    const std::size_t itemCount = items.size();
    result.m_tracks.reserve(itemCount);
    const plist::Document *document = playlist.document();
    // Looked up once, so that the loop searches by id instead of by text for every item.
    const std::optional<plist::KeyId> trackIDKey = document->keyId("Track ID");
    for (std::size_t i = 0; i < itemCount; ++i) {
        const plist::Value trackID = findKey(items.at(i), trackIDKey);
        if (!trackID.isInteger())
            continue;
        // An entry that is no dictionary gives no track: nothing could be
        // read from it.
        if (auto track = Track::trackWithDictionary(tracks.trackWithID(trackID.integer())))
            result.m_tracks.push_back(std::move(*track));
    }
    result.m_tracks.shrink_to_fit();
    result.collectAnswers();
    return result;
}

// Fills the answer lists and distinct counts from m_tracks, so it must run after the tracks are
// complete.
void Playlist::collectAnswers()
{
    const plist::Document *document = playlistDictionary.document();
    std::vector<std::string_view> values;
    values.reserve(m_tracks.size());
    for (std::size_t k = 0; k < answerKeys.size(); ++k) {
        if (k == yearKeyIndex)
            continue;
        const std::optional<plist::KeyId> key = document->keyId(answerKeys[k]);
        values.clear();
        for (const Track &track : m_tracks) {
            const plist::Value value = findKey(track.dictionary(), key);
            if (value.isString())
                values.push_back(value.string());
        }
        removeDuplicates(values);
        // The count is recorded even when the list is too short to keep, so distinctValueCount can
        // be above zero while answerList is empty.
        m_distinctCounts[k] = static_cast<std::uint32_t>(values.size());
        if (values.size() >= minimumAnswerCount)
            m_possibleAnswers[k] = values;
    }

    // Distinct integers have distinct decimal texts, so years are made
    // distinct as numbers and written out only when a list is kept.
    const std::optional<plist::KeyId> yearKey = document->keyId(answerKeys[yearKeyIndex]);
    std::vector<std::int64_t> years;
    years.reserve(m_tracks.size());
    for (const Track &track : m_tracks) {
        const plist::Value value = findKey(track.dictionary(), yearKey);
        if (value.isInteger())
            years.push_back(value.integer());
    }
    // Sorting brings equal years together for std::unique: 1999, 1985, 1999 becomes 1985, 1999, a
    // count of 2. Years thus end up ascending, while texts keep the order of their first
    // occurrence.
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    m_distinctCounts[yearKeyIndex] = static_cast<std::uint32_t>(years.size());
    if (years.size() < minimumAnswerCount)
        return;

    constexpr std::size_t longestYear = 20;  // "-9223372036854775808"
    // Sized for the longest text of every year, so std::to_chars cannot run out of room. Being on
    // the heap, the characters stay in place when the playlist is moved, and the views into them
    // remain valid.
    m_yearText = std::make_unique<char[]>(years.size() * longestYear);
    std::vector<std::string_view> &yearAnswers = m_possibleAnswers[yearKeyIndex];
    yearAnswers.reserve(years.size());
    char *cursor = m_yearText.get();
    for (const std::int64_t year : years) {
        const auto written = std::to_chars(cursor, cursor + longestYear, year);
        yearAnswers.emplace_back(cursor, static_cast<std::size_t>(written.ptr - cursor));
        // The texts lie back to back without terminators: 1985 and 1999 fill the first 8 of 40
        // bytes, and each view carries its own length.
        cursor = written.ptr;
    }
}

// A null library, a root that is no dictionary or a missing playlist array gives an empty result.
// The table lives only during this call; the playlists keep the document alive themselves.
std::vector<Playlist> Playlist::playlistsWithLibrary(std::shared_ptr<const plist::Document> library)
{
    std::vector<Playlist> playlists;
    if (!library)
        return playlists;
    const plist::Value root = library->root();
    if (!root.isDict())
        return playlists;
    const plist::Value entries = root["Playlists"];
    if (!entries.isArray())
        return playlists;
    const TrackTable tracks(library, root["Tracks"]);
    const std::size_t count = entries.size();
    playlists.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (auto playlist = playlistWithPlaylist(entries.at(i), tracks))
            playlists.push_back(std::move(*playlist));
    }
    playlists.shrink_to_fit();
    return playlists;
}

bool Playlist::validPlaylist() const
{
    // Repeated tracks count here, so enough tracks do not imply enough distinct answers; the
    // second condition asks for those.
    return m_tracks.size() >= minimumAnswerCount &&
           (hasNames() || hasAlbums() || hasArtists() || hasComposers() || hasYears());
}

// An unknown key answers like a key with too few values: with an empty span.
std::span<const std::string_view> Playlist::answerList(std::string_view key) const
{
    const auto index = answerKeyIndex(key);
    return index ? answers(*index) : std::span<const std::string_view>();
}

std::size_t Playlist::distinctValueCount(std::string_view key) const
{
    const auto index = answerKeyIndex(key);
    return index ? m_distinctCounts[*index] : 0;
}

// Returns up to count distinct values other than avoiding, and throws when no list was kept for
// the key. The result can be shorter than asked.
QStringList Playlist::possibleAnswers(std::string_view key, std::int32_t count,
                                      const QString &avoiding) const
{
    const std::span<const std::string_view> list = answerList(key);
    if (list.empty())
        throw InternalInconsistencyError("To few answers");

    // The lists hold UTF-8, so the avoided text is converted to compare bytes. The array must
    // outlive the view taken of it.
    const QByteArray avoidedBytes = avoiding.toUtf8();
    const std::string_view avoided(avoidedBytes.constData(),
                                   static_cast<std::size_t>(avoidedBytes.size()));
    // The values of a list are distinct, so at most one is the avoided one.
    // Asking for more than the others would never end: give those there are.
    const bool holdsAvoided = std::find(list.begin(), list.end(), avoided) != list.end();
    const std::size_t eligible = list.size() - (holdsAvoided ? 1 : 0);
    // A count of zero or less asks for nothing; converted directly, a negative one would become a
    // huge size. With 5 values, one of them avoided, a count of 10 gives 4.
    const std::size_t wanted = std::min<std::size_t>(eligible, count > 0 ? count : 0);

    std::vector<std::string_view> drawn;
    drawn.reserve(wanted);
    // Draws again whenever the avoided value or a repeat comes up. This can finish because wanted
    // never exceeds the number of eligible values.
    while (drawn.size() < wanted) {
        const std::string_view value = anyObject(list);
        if (value == avoided || std::find(drawn.begin(), drawn.end(), value) != drawn.end())
            continue;
        drawn.push_back(value);
    }

    QStringList result;
    result.reserve(static_cast<qsizetype>(drawn.size()));
    for (const std::string_view value : drawn)
        result.append(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    return result;
}

QStringList Playlist::possibleAnswers(QStringView key, std::int32_t count,
                                      const QString &avoiding) const
{
    // Held in a local so that the bytes outlast the call that views them.
    const QByteArray keyBytes = key.toUtf8();
    return possibleAnswers(std::string_view(keyBytes.constData(),
                                            static_cast<std::size_t>(keyBytes.size())),
                           count, avoiding);
}
