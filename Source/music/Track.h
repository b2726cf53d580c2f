#pragma once

#include "plist/Plist.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// One track of the library: a read-only view of its dictionary in the loaded
// library tree. The tree must outlive the track; the Playlist that holds the
// track keeps it alive.
//
// Tracks have identity, not value: two Track objects are equal only when they
// are the same object, so the same dictionary listed twice in a playlist gives
// two tracks that the quiz tells apart. Copying is therefore forbidden; moves
// exist only so that a playlist can build its list, and every public path
// hands out const references.
class Track
{
public:
    // A track over `dictionary`, or nothing when it is no dictionary.
    static std::optional<Track> trackWithDictionary(plist::Value dictionary);

    explicit Track(plist::Value dictionary, std::uint32_t index = noIndex)
        : m_document(dictionary.document()), m_dictionaryNode(dictionary.node()), m_index(index)
    {
    }
    Track(const Track &) = delete;
    Track &operator=(const Track &) = delete;
    Track(Track &&) = default;
    Track &operator=(Track &&) = delete;

    // The dictionary's value for `key`, or nothing when the key is absent.
    plist::Value valueForUndefinedKey(std::string_view key) const { return dictionary()[key]; }

    // The value for `key` as text: a string as stored, an integer as its
    // decimal digits (the year 1999 gives "1999"), empty when absent or of
    // another type.
    QString stringForKey(std::string_view key) const;

    // trackDictionary.
    plist::Value dictionary() const
    {
        return m_document ? m_document->valueOfNode(m_dictionaryNode) : plist::Value();
    }

    static constexpr std::uint32_t noIndex = UINT32_MAX;
    // The number of the track's dictionary among the library's tracks
    // (LibraryTracks), the same for every Track made from it: what is
    // learnt about a track's file is kept once under this number. noIndex
    // for a track made apart from a library.
    std::uint32_t index() const { return m_index; }

    friend bool operator==(const Track &a, const Track &b) { return &a == &b; }

private:
    // The track's dictionary, kept as its document and node rather than as
    // a Value, whose padding would make every Track of every playlist 24
    // bytes instead of 16.
    const plist::Document *m_document;
    std::uint32_t m_dictionaryNode;
    std::uint32_t m_index;
};
static_assert(sizeof(Track) == 16);

// Every track dictionary of a library that playlists can name, numbered
// densely in file order: Track::index() counts here. Keeps the tree alive.
class LibraryTracks
{
public:
    LibraryTracks() = default;
    // `dictionaries`: the node numbers (plist::Value::node()) of the track
    // dictionaries in `document`.
    LibraryTracks(std::shared_ptr<const plist::Document> document,
                  std::vector<std::uint32_t> dictionaries)
        : m_document(std::move(document)), m_dictionaries(std::move(dictionaries))
    {
    }

    std::size_t size() const { return m_dictionaries.size(); }
    plist::Value dictionary(std::uint32_t index) const
    {
        return index < m_dictionaries.size() ? m_document->valueOfNode(m_dictionaries[index])
                                             : plist::Value();
    }

private:
    std::shared_ptr<const plist::Document> m_document;
    std::vector<std::uint32_t> m_dictionaries; // four bytes a track, not a sixteen-byte handle
};

// The text of a string or integer node, as Track::stringForKey gives it.
QString textOfValue(plist::Value value);
