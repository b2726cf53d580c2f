#pragma once

#include "plist/Plist.h"

#include <QString>

#include <optional>
#include <string_view>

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

    explicit Track(plist::Value dictionary) : trackDictionary(dictionary) {}
    Track(const Track &) = delete;
    Track &operator=(const Track &) = delete;
    Track(Track &&) = default;
    Track &operator=(Track &&) = delete;

    // The dictionary's value for `key`, or nothing when the key is absent.
    plist::Value valueForUndefinedKey(std::string_view key) const { return trackDictionary[key]; }

    // The value for `key` as text: a string as stored, an integer as its
    // decimal digits (the year 1999 gives "1999"), empty when absent or of
    // another type.
    QString stringForKey(std::string_view key) const;

    plist::Value dictionary() const { return trackDictionary; }

    friend bool operator==(const Track &a, const Track &b) { return &a == &b; }

private:
    plist::Value trackDictionary;
};

// The text of a string or integer node, as Track::stringForKey gives it.
QString textOfValue(plist::Value value);
