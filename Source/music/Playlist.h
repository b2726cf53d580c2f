#pragma once

#include "Source/music/Track.h"

#include "plist/Plist.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

// A caller's error inside the model, such as drawing answers for a key the
// playlist has no list for.
class InternalInconsistencyError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// The distinct answer values of a library, per answer key (Playlist::
// answerKeys), shared by all its playlists: their answer lists are numbers
// into these, four bytes a value instead of a view each. Texts are views
// into the library tree; years, integers in the file, have their decimal
// texts here.
struct AnswerValues
{
    std::array<std::vector<std::string_view>, 5> texts;
    std::unique_ptr<char[]> yearTexts;
};

// A view of one answer list: its values as texts, in no particular order.
struct AnswerText
{
    const std::vector<std::string_view> *texts = nullptr;
    std::string_view operator()(std::uint32_t value) const { return (*texts)[value]; }
};
using AnswerList = std::ranges::transform_view<std::span<const std::uint32_t>, AnswerText>;

// The library's "Tracks" dictionary, prepared once for all playlists: each
// track found by its id without scanning a dictionary of many thousand
// entries per item, and each track's answer values read once and numbered,
// so that a playlist collects its distinct values by number instead of
// hashing every title of every playlist again. Holds the tree alive; needed
// only while playlists are made.
class TrackTable
{
public:
    TrackTable() = default;
    // `tracks` may be nothing or no dictionary: the table is then empty, and
    // playlists made with it have no tracks.
    TrackTable(std::shared_ptr<const plist::Document> document, plist::Value tracks);

    // The entry whose key is the decimal string of `trackID`, or nothing.
    plist::Value trackWithID(std::int64_t trackID) const;

    const std::shared_ptr<const plist::Document> &document() const { return m_document; }
    // The tracks' dictionaries, numbered as the Tracks of playlists made
    // with this table are.
    LibraryTracks tracks() const;

private:
    friend class Playlist;
    static constexpr std::uint32_t none = UINT32_MAX;
    static constexpr std::size_t keyCount = 5; // Playlist::answerKeys

    struct Entry
    {
        plist::Value dictionary;
    };

    void numberTexts(std::size_t keyIndex, std::optional<plist::KeyId> key);
    void numberYears(std::optional<plist::KeyId> key);
    void foldValues(std::size_t keyIndex);
    void indexByID();
    std::uint32_t entryWithID(std::int64_t trackID) const; // or none

    std::shared_ptr<const plist::Document> m_document;
    std::vector<Entry> m_entries;    // tracks that are dictionaries, in file order
    std::vector<std::int64_t> m_ids; // the id of each entry
    // Ids as iTunes gives them are dense: then a table from id to entry,
    // else a list of (id, entry) sorted by id.
    std::int64_t m_firstID = 0;
    std::vector<std::uint32_t> m_entryOfID;
    std::vector<std::pair<std::int64_t, std::uint32_t>> m_sortedIDs;
    // Per key, each entry's value: a number into m_values (m_years for
    // "Year"), or none.
    std::array<std::vector<std::uint32_t>, keyCount> m_valueOf;
    // The distinct values of each key over all tracks; years as numbers.
    std::shared_ptr<AnswerValues> m_answerValues = std::make_shared<AnswerValues>();
    std::vector<std::int64_t> m_years;
    // The folded key (AnswerFolding) of each value, numbered, and how many
    // keys each answer key has.
    std::array<std::vector<std::uint32_t>, keyCount - 1> m_keyOfValue;
    std::array<std::uint32_t, keyCount - 1> m_keyCounts{};
};

// One playlist of the library: its dictionary, a Track for every item that
// names a track, in item order, and the lists of distinct values that the
// quiz can offer as answers, computed once when the playlist is made. Values
// that read alike (AnswerFolding) count as one, shown as the playlist's
// first spelling.
//
// Immutable. Movable (a move keeps every Track where it is, so the identity
// of tracks survives a playlist being moved into a list), not copyable.
// Answer values are views into the library tree's strings, not copies.
class Playlist
{
public:
    // The keys that answer lists are kept for, in the order they are made.
    static constexpr std::array<std::string_view, 5> answerKeys = {"Name", "Album", "Artist",
                                                                   "Composer", "Year"};
    // A key gets an answer list only when it has more than this many values.
    static constexpr std::size_t minimumAnswerCount = 10;

    // The playlist of `playlist` with its items resolved through `tracks`;
    // nothing when `playlist` is no dictionary or has no "Playlist Items"
    // array.
    static std::optional<Playlist> playlistWithPlaylist(plist::Value playlist,
                                                        const TrackTable &tracks);

    // Every playlist of a library tree, in the order of its "Playlists"
    // array, entries that give no playlist left out. Empty when the root is
    // no dictionary or has no "Playlists".
    // `tracks`, when given, receives the library's tracks as Track::index()
    // numbers them.
    static std::vector<Playlist>
    playlistsWithLibrary(std::shared_ptr<const plist::Document> library,
                         LibraryTracks *tracks = nullptr);

    Playlist(const Playlist &) = delete;
    Playlist &operator=(const Playlist &) = delete;
    Playlist(Playlist &&) noexcept = default;
    Playlist &operator=(Playlist &&) noexcept = default;
    ~Playlist() = default;

    const std::vector<Track> &tracks() const { return m_tracks; }

    // The playlist dictionary's value for `key` ("Name", "Playlist ID",
    // "Master"...), or nothing.
    plist::Value valueForUndefinedKey(std::string_view key) const
    {
        return playlistDictionary[key];
    }
    plist::Value dictionary() const { return playlistDictionary; }
    // "Playlist ID" taken as an integer, all 64 bits of it: an integer as it
    // stands, a real (other writers of the format store 2.0) truncated;
    // nothing when it is absent or no number.
    std::optional<std::int64_t> playlistID() const;

    // `count` different values of `key`'s answer list, none that reads like
    // `avoiding` (same AnswerFolding key), in the order they were drawn. When fewer such values
    // exist, all of them. Throws InternalInconsistencyError("To few answers") when the playlist has
    // no list for `key`.
    QStringList possibleAnswers(std::string_view key, std::int32_t count,
                                const QString &avoiding) const;
    QStringList possibleAnswers(QStringView key, std::int32_t count, const QString &avoiding) const;

    bool validPlaylist() const;
    bool hasNames() const { return !answers(0).empty(); }
    bool hasAlbums() const { return !answers(1).empty(); }
    bool hasArtists() const { return !answers(2).empty(); }
    bool hasComposers() const { return !answers(3).empty(); }
    bool hasYears() const { return !answers(4).empty(); }

    // The answer list of `key` (empty when the playlist keeps none), its
    // values in no particular order.
    AnswerList answerList(std::string_view key) const;
    // How many values that do not read alike the tracks hold for `key`,
    // whether or not
    // there were enough to keep a list; 0 for a key that is no answer key.
    std::size_t distinctValueCount(std::string_view key) const;

private:
    Playlist(plist::Value playlist, std::shared_ptr<const plist::Document> document);
    void collectAnswers(const TrackTable &table, const std::vector<std::uint32_t> &entries);
    AnswerList answers(std::size_t keyIndex) const
    {
        return AnswerList(std::span<const std::uint32_t>(m_possibleAnswers[keyIndex]),
                          AnswerText{&m_answerValues->texts[keyIndex]});
    }

    std::shared_ptr<const plist::Document> m_document; // keeps every Value below alive
    plist::Value playlistDictionary;
    std::vector<Track> m_tracks;
    std::shared_ptr<const AnswerValues> m_answerValues;
    // Per key, numbers into m_answerValues->texts.
    std::array<std::vector<std::uint32_t>, answerKeys.size()> m_possibleAnswers;
    std::array<std::uint32_t, answerKeys.size()> m_distinctCounts{};
};
