/*
 * Makes tracks from dictionary values and turns stored strings and integers into text.
 */
#include "Source/music/Track.h"

std::optional<Track> Track::trackWithDictionary(plist::Value dictionary)
{
    if (!dictionary.isDict())
        return std::nullopt;
    return Track(dictionary);
}

QString Track::stringForKey(std::string_view key) const
{
    return textOfValue(valueForUndefinedKey(key));
}

QString textOfValue(plist::Value value)
{
    if (value.isString()) {
        const std::string_view text = value.string();
        // The view need not end in a null, so its length goes along.
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (value.isInteger())
        return QString::number(value.integer());
    return {};
}
