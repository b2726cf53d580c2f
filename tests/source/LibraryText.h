#pragma once
// Small iTunes libraries written as text, for the model's tests.

#include "plist/Plist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace librarytext {

// One track dictionary: its string keys and, when set, its "Year".
struct TrackText
{
    std::int64_t id = 0;
    std::map<std::string, std::string> strings;
    std::optional<std::int64_t> year;
};

inline std::string escaped(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

inline std::string trackDictionary(const TrackText &track)
{
    std::string xml =
        "<dict><key>Track ID</key><integer>" + std::to_string(track.id) + "</integer>";
    for (const auto &[key, value] : track.strings)
        xml += "<key>" + escaped(key) + "</key><string>" + escaped(value) + "</string>";
    if (track.year)
        xml += "<key>Year</key><integer>" + std::to_string(*track.year) + "</integer>";
    return xml + "</dict>";
}

// The body of a "Tracks" dictionary, each track under its id.
inline std::string tracksBody(const std::vector<TrackText> &tracks)
{
    std::string xml;
    for (const TrackText &track : tracks)
        xml += "<key>" + std::to_string(track.id) + "</key>" + trackDictionary(track);
    return xml;
}

// A "Playlist Items" array naming `ids` in order.
inline std::string itemsArray(const std::vector<std::int64_t> &ids)
{
    std::string xml = "<key>Playlist Items</key><array>";
    for (const std::int64_t id : ids)
        xml += "<dict><key>Track ID</key><integer>" + std::to_string(id) + "</integer></dict>";
    return xml + "</array>";
}

// A whole library: `tracksBody` inside "Tracks" (left out when nullopt) and
// one playlist dictionary body per entry of `playlists`.
inline std::string library(const std::optional<std::string> &tracksBody,
                           const std::vector<std::string> &playlists)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>Major Version</key><integer>1</integer>";
    if (tracksBody)
        xml += "<key>Tracks</key><dict>" + *tracksBody + "</dict>";
    xml += "<key>Playlists</key><array>";
    for (const std::string &playlist : playlists)
        xml += "<dict>" + playlist + "</dict>";
    return xml + "</array></dict></plist>\n";
}

inline std::shared_ptr<const plist::Document> read(const std::string &xml)
{
    plist::ReadResult result = plist::readBuffer(xml);
    EXPECT_TRUE(result.document) << result.error.toString();
    return result.document;
}

} // namespace librarytext
