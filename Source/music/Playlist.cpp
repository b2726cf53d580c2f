#include "Source/music/Playlist.h"

#include "Source/music/DistinctNumbering.h"
#include "Source/quiz/AnswerFolding.h"
#include "Source/quiz/ArrayAdditions.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <unordered_map>

namespace {

constexpr std::size_t yearKeyIndex = 4;
static_assert(Playlist::answerKeys[yearKeyIndex] == "Year");

// The id a "Tracks" key stands for, when the key is the canonical decimal
// string of an integer (the only keys a "Track ID" can name).
std::optional<std::int64_t> trackIDOfKey(std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    std::int64_t id = 0;
    const char *end = key.data() + key.size();
    const auto [stop, error] = std::from_chars(key.data(), end, id);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    const std::size_t firstDigit = key[0] == '-' ? 1 : 0;
    if (key.size() > firstDigit + 1 && key[firstDigit] == '0')
        return std::nullopt; // "007" is not how the number 7 is written
    if (firstDigit == 1 && id == 0)
        return std::nullopt; // nor is "-0"
    return id;
}

struct TextHash
{
    std::uint64_t operator()(std::string_view text) const
    {
        return std::hash<std::string_view>()(text);
    }
};

struct FoldedKeyHash
{
    std::uint64_t operator()(const QString &key) const
    {
        // qHash is 64 bits wide here, but mixed again so that the parts
        // and buckets of DistinctNumbering, which take its top and low bits,
        // both see the whole of it.
        return static_cast<std::uint64_t>(qHash(key)) * 0x9e3779b97f4a7c15ull;
    }
};

std::optional<std::size_t> answerKeyIndex(std::string_view key)
{
    const auto found = std::find(Playlist::answerKeys.begin(), Playlist::answerKeys.end(), key);
    if (found == Playlist::answerKeys.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - Playlist::answerKeys.begin());
}

plist::Value findKey(plist::Value dictionary, const std::optional<plist::KeyId> &key)
{
    return key ? dictionary.find(*key) : plist::Value();
}

// A "Year" as a number: the file's integer, or a text that holds one (other
// writers of the format store "1970"), so that both are one year.
std::optional<std::int64_t> yearOfValue(plist::Value value)
{
    if (value.isInteger())
        return value.integer();
    if (!value.isString())
        return std::nullopt;
    const std::string_view text = value.string();
    return AnswerFolding::yearOfText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace

TrackTable::TrackTable(std::shared_ptr<const plist::Document> document, plist::Value tracks)
    : m_document(std::move(document))
{
    if (!tracks.isDict())
        return;
    const std::size_t count = tracks.size();
    m_entries.reserve(count);
    m_ids.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto id = trackIDOfKey(tracks.keyAt(i));
        const plist::Value dictionary = tracks.at(i);
        // An entry that is no dictionary gives no track: nothing could be
        // read from it.
        if (!id || !dictionary.isDict())
            continue;
        m_entries.push_back({dictionary});
        m_ids.push_back(*id);
    }

    // Each key is numbered apart from the others: only reads of the tree
    // and writes of its own lists, so a large library numbers them all at
    // once, a key per thread.
    std::array<std::optional<plist::KeyId>, keyCount> keys;
    for (std::size_t k = 0; k < keyCount; ++k)
        keys[k] = tracks.document()->keyId(Playlist::answerKeys[k]);
    const auto numberKey = [this, &keys](std::size_t k) {
        if (k + 1 < keyCount)
            numberTexts(k, keys[k]);
        else
            numberYears(keys[k]);
    };
    if (m_entries.size() < kThreadsFrom) {
        for (std::size_t k = 0; k < keyCount; ++k)
            numberKey(k);
    } else {
        std::array<std::future<void>, keyCount> numbered;
        for (std::size_t k = 0; k < keyCount; ++k)
            numbered[k] = std::async(std::launch::async, numberKey, k);
        // get() hands on what a thread threw (want of memory, above all).
        for (std::future<void> &done : numbered)
            done.get();
    }
    indexByID();
}

void TrackTable::numberTexts(std::size_t k, std::optional<plist::KeyId> key)
{
    std::vector<std::uint32_t> &valueOf = m_valueOf[k];
    valueOf.assign(m_entries.size(), none);
    // Each entry's text, looked up on several threads for very many
    // tracks; a text of nothing marks an entry without one.
    std::vector<std::string_view> found(m_entries.size());
    inParallel(
        m_entries.size(),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const plist::Value value = findKey(m_entries[i].dictionary, key);
                if (!value.isString())
                    continue;
                const std::string_view text = value.string();
                found[i] = text.data() ? text : std::string_view("", 0);
            }
        },
        0, kPartsFrom);
    std::vector<std::uint32_t> entryOf; // the entry of each found text
    entryOf.reserve(m_entries.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i].data() == nullptr)
            continue;
        found[kept++] = found[i];
        entryOf.push_back(static_cast<std::uint32_t>(i));
    }
    found.resize(kept);
    const DistinctNumbering numbering = numberDistinct(found, TextHash());
    std::vector<std::string_view> &texts = m_answerValues->texts[k];
    texts.reserve(numbering.firstOf.size());
    for (const std::uint32_t first : numbering.firstOf)
        texts.push_back(found[first]);
    for (std::size_t j = 0; j < found.size(); ++j)
        valueOf[entryOf[j]] = numbering.numberOf[j];
    foldValues(k);
}

void TrackTable::numberYears(std::optional<plist::KeyId> key)
{
    std::vector<std::uint32_t> &valueOf = m_valueOf[keyCount - 1];
    valueOf.assign(m_entries.size(), none);
    // Few distinct years, many tracks: a small map numbers them.
    std::unordered_map<std::int64_t, std::uint32_t> yearNumbers;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const std::optional<std::int64_t> year = yearOfValue(findKey(m_entries[i].dictionary, key));
        if (!year)
            continue;
        const auto [known, added] =
            yearNumbers.try_emplace(*year, static_cast<std::uint32_t>(m_years.size()));
        if (added)
            m_years.push_back(*year);
        valueOf[i] = known->second;
    }
    // The answer lists show years as their decimal texts.
    constexpr std::size_t longestYear = 20; // "-9223372036854775808"
    m_answerValues->yearTexts = std::make_unique<char[]>(m_years.size() * longestYear);
    char *cursor = m_answerValues->yearTexts.get();
    std::vector<std::string_view> &texts = m_answerValues->texts[keyCount - 1];
    texts.reserve(m_years.size());
    for (const std::int64_t number : m_years) {
        const auto written = std::to_chars(cursor, cursor + longestYear, number);
        texts.emplace_back(cursor, static_cast<std::size_t>(written.ptr - cursor));
        cursor = written.ptr;
    }
}

void TrackTable::foldValues(std::size_t k)
{
    // Folding is the costly part: each distinct text is folded once, however
    // many tracks share it.
    const std::vector<std::string_view> &texts = m_answerValues->texts[k];
    // The texts fold independently, on several threads when there are
    // many (a large library's titles); only the numbering is in order.
    std::vector<QString> folded(texts.size());
    inParallel(texts.size(), [&texts, &folded](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            folded[i] = AnswerFolding::keyForText(
                QString::fromUtf8(texts[i].data(), static_cast<qsizetype>(texts[i].size())));
    });
    DistinctNumbering numbering = numberDistinct(folded, FoldedKeyHash());
    m_keyOfValue[k] = std::move(numbering.numberOf);
    m_keyCounts[k] = static_cast<std::uint32_t>(numbering.firstOf.size());
}

void TrackTable::indexByID()
{
    if (m_ids.empty())
        return;
    const auto [low, high] = std::minmax_element(m_ids.begin(), m_ids.end());
    // A table from id to entry when it costs at most a few words per track.
    const auto span = static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(*low);
    if (span < 4 * static_cast<std::uint64_t>(m_ids.size()) + 64) {
        m_firstID = *low;
        m_entryOfID.assign(static_cast<std::size_t>(span) + 1, none);
        for (std::size_t i = 0; i < m_ids.size(); ++i)
            m_entryOfID[static_cast<std::size_t>(m_ids[i] - m_firstID)] =
                static_cast<std::uint32_t>(i);
        return;
    }
    m_sortedIDs.reserve(m_ids.size());
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        m_sortedIDs.emplace_back(m_ids[i], static_cast<std::uint32_t>(i));
    std::sort(m_sortedIDs.begin(), m_sortedIDs.end());
}

std::uint32_t TrackTable::entryWithID(std::int64_t trackID) const
{
    if (!m_entryOfID.empty()) {
        if (trackID < m_firstID)
            return none;
        const auto offset =
            static_cast<std::uint64_t>(trackID) - static_cast<std::uint64_t>(m_firstID);
        return offset < m_entryOfID.size() ? m_entryOfID[static_cast<std::size_t>(offset)] : none;
    }
    const auto found = std::lower_bound(m_sortedIDs.begin(), m_sortedIDs.end(),
                                        std::pair<std::int64_t, std::uint32_t>(trackID, 0));
    return found != m_sortedIDs.end() && found->first == trackID ? found->second : none;
}

plist::Value TrackTable::trackWithID(std::int64_t trackID) const
{
    const std::uint32_t entry = entryWithID(trackID);
    return entry == none ? plist::Value() : m_entries[entry].dictionary;
}

Playlist::Playlist(plist::Value playlist, std::shared_ptr<const plist::Document> document)
    : m_document(std::move(document)), playlistDictionary(playlist)
{
}

std::optional<Playlist> Playlist::playlistWithPlaylist(plist::Value playlist,
                                                       const TrackTable &tracks)
{
    if (!playlist.isDict())
        return std::nullopt;
    const plist::Value items = playlist["Playlist Items"];
    if (!items.isArray())
        return std::nullopt;

    Playlist result(playlist, tracks.document());
    result.m_answerValues = tracks.m_answerValues;
    const std::size_t itemCount = items.size();
    std::vector<std::uint32_t> entries;
    entries.reserve(itemCount);
    const std::optional<plist::KeyId> trackIDKey = playlist.document()->keyId("Track ID");
    for (std::size_t i = 0; i < itemCount; ++i) {
        const plist::Value trackID = findKey(items.at(i), trackIDKey);
        if (!trackID.isInteger())
            continue;
        const std::uint32_t entry = tracks.entryWithID(trackID.integer());
        if (entry != TrackTable::none)
            entries.push_back(entry);
    }
    result.m_tracks.reserve(entries.size());
    for (const std::uint32_t entry : entries)
        result.m_tracks.emplace_back(tracks.m_entries[entry].dictionary, entry);
    result.collectAnswers(tracks, entries);
    return result;
}

void Playlist::collectAnswers(const TrackTable &table, const std::vector<std::uint32_t> &entries)
{
    std::vector<std::uint32_t> distinct;
    distinct.reserve(entries.size());
    std::vector<bool> seen;
    for (std::size_t k = 0; k < answerKeys.size(); ++k) {
        // One value per folded key, the first spelling met in item order;
        // years are numbers already.
        const bool year = k == yearKeyIndex;
        const std::size_t keyCount = year ? table.m_years.size() : table.m_keyCounts[k];
        const std::vector<std::uint32_t> &valueOf = table.m_valueOf[k];
        seen.resize(keyCount, false);
        distinct.clear();
        for (const std::uint32_t entry : entries) {
            const std::uint32_t value = valueOf[entry];
            if (value == TrackTable::none)
                continue;
            const std::uint32_t key = year ? value : table.m_keyOfValue[k][value];
            if (!seen[key]) {
                seen[key] = true;
                distinct.push_back(value);
            }
        }
        // Only the marks made are taken back: a library of many small
        // playlists would otherwise clear every key's marks for each.
        for (const std::uint32_t value : distinct)
            seen[year ? value : table.m_keyOfValue[k][value]] = false;
        m_distinctCounts[k] = static_cast<std::uint32_t>(distinct.size());
        if (distinct.size() < minimumAnswerCount)
            continue;
        m_possibleAnswers[k].assign(distinct.begin(), distinct.end());
    }
}

LibraryTracks TrackTable::tracks() const
{
    std::vector<std::uint32_t> dictionaries;
    dictionaries.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        dictionaries.push_back(entry.dictionary.node());
    return LibraryTracks(m_document, std::move(dictionaries));
}

std::vector<Playlist> Playlist::playlistsWithLibrary(std::shared_ptr<const plist::Document> library,
                                                     LibraryTracks *libraryTracks)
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
    if (libraryTracks)
        *libraryTracks = tracks.tracks();
    // Playlists are made apart from each other, from the same table: many
    // of them, or large ones, on several threads.
    const std::size_t count = entries.size();
    std::size_t items = 0;
    for (std::size_t i = 0; i < count; ++i)
        items += entries.at(i)["Playlist Items"].size();
    std::vector<std::optional<Playlist>> made(count);
    inParallel(
        count,
        [&entries, &tracks, &made](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                made[i] = playlistWithPlaylist(entries.at(i), tracks);
        },
        items);
    playlists.reserve(count);
    for (std::optional<Playlist> &playlist : made) {
        if (playlist)
            playlists.push_back(std::move(*playlist));
    }
    playlists.shrink_to_fit();
    return playlists;
}

std::optional<std::int64_t> Playlist::playlistID() const
{
    const plist::Value id = playlistDictionary["Playlist ID"];
    if (id.isInteger())
        return id.integer();
    if (!id.isReal())
        return std::nullopt;
    const double real = id.real();
    // Beyond 2^63 no integer stands for it (and NaN is none).
    if (!(real > -9.2233720368547758e18 && real < 9.2233720368547758e18))
        return std::nullopt;
    return static_cast<std::int64_t>(real);
}

bool Playlist::validPlaylist() const
{
    // Every kind of question starts from a title, an album or an artist;
    // years and composers alone can never build one.
    return m_tracks.size() >= minimumAnswerCount && (hasNames() || hasAlbums() || hasArtists());
}

AnswerList Playlist::answerList(std::string_view key) const
{
    const auto index = answerKeyIndex(key);
    if (!index)
        return AnswerList(std::span<const std::uint32_t>(), AnswerText{&m_answerValues->texts[0]});
    return answers(*index);
}

std::size_t Playlist::distinctValueCount(std::string_view key) const
{
    const auto index = answerKeyIndex(key);
    return index ? m_distinctCounts[*index] : 0;
}

QStringList Playlist::possibleAnswers(std::string_view key, std::int32_t count,
                                      const QString &avoiding) const
{
    const AnswerList list = answerList(key);
    if (list.empty())
        throw InternalInconsistencyError("To few answers");

    const QString avoidedKey = AnswerFolding::keyForAnswer(key, avoiding);
    const auto readsAsAvoided = [&](std::string_view value) {
        return AnswerFolding::keyForAnswer(
                   key, QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()))) ==
               avoidedKey;
    };
    // The values of a list have distinct keys, so at most one reads as the
    // avoided one. Asking for more than the others would never end: give
    // those there are. Only a request for the whole list needs to know.
    const std::size_t asked = count > 0 ? static_cast<std::size_t>(count) : 0;
    std::size_t eligible = list.size();
    if (asked >= list.size() && std::any_of(list.begin(), list.end(), readsAsAvoided))
        --eligible;
    const std::size_t wanted = std::min(eligible, asked);

    std::vector<std::string_view> drawn;
    drawn.reserve(wanted);
    while (drawn.size() < wanted) {
        const std::string_view value = anyObject(list);
        if (std::find(drawn.begin(), drawn.end(), value) != drawn.end() || readsAsAvoided(value))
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
    const QByteArray keyBytes = key.toUtf8();
    return possibleAnswers(
        std::string_view(keyBytes.constData(), static_cast<std::size_t>(keyBytes.size())), count,
        avoiding);
}
