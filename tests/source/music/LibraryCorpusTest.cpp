// The model over every real library of the shared fixture folder, against
// the counts its SOURCES.md gives and against the tree's own lookups.
#include "Source/music/Playlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Reads a Markdown table of expected counts, then loads each library named there and compares both
// the parsed tree and the playlists built from it. The table reader cuts rows into cells and turns
// their text into numbers, and the test does the rest. Playlists exist only for entries with an
// item array and keep the tree's order, so the test walks both sequences side by side. Without the
// table the test is skipped, while a table that yields no rows fails it.
const std::filesystem::path fixtureFolder = TONRIX_SHARED_DIR "/fixtures/itunes";

struct Expected
{
    std::string file;
    std::size_t tracks;
    std::size_t playlists;
};

// Gathers digits, passing over commas, spaces and tabs, and stops at the first other character: "
// 1,234 (2 empty)" gives 1234. A cell with no digit before that point gives 0.
std::size_t leadingNumber(const std::string &cell)
{
    std::string digits;
    for (const char c : cell) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != ',' && c != ' ' && c != '\t')
            break;
    }
    return digits.empty() ? 0 : std::stoul(digits);
}

// The rows of SOURCES.md's table: file, tracks, playlists.
std::vector<Expected> expectedCounts()
{
    std::ifstream in(fixtureFolder / "SOURCES.md");
    std::vector<Expected> rows;
    std::string line;
    // Only lines that start with a numbered cell and a backquoted .xml name match, which drops the
    // heading, the divider and the prose.
    const std::regex row(R"(^\|\s*\d+\s*\|\s*`([^`]+\.xml)`\s*\|)");
    while (std::getline(in, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, row))
            continue;
        // The line starts with a bar, so cells[0] is the empty text before it and the columns
        // count from 1: tracks are in cells[7], playlists in cells[8].
        std::vector<std::string> cells;
        std::stringstream stream(line);
        std::string cell;
        while (std::getline(stream, cell, '|'))
            cells.push_back(cell);
        // "| # | file | repository | commit | licence | size | tracks | playlists | ..."
        if (cells.size() > 8)
            rows.push_back({match[1], leadingNumber(cells[7]), leadingNumber(cells[8])});
    }
    return rows;
}

} // namespace

TEST(LibraryCorpus, RealLibrariesGiveTheirTracksAndPlaylists)
{
    if (!std::filesystem::exists(fixtureFolder / "SOURCES.md"))
        GTEST_SKIP() << "skipped: no fixture libraries in " << fixtureFolder;
    const std::vector<Expected> rows = expectedCounts();
    // With no rows the loop below would check nothing and the test would pass.
    ASSERT_FALSE(rows.empty());
    for (const Expected &expected : rows) {
        SCOPED_TRACE(expected.file);
        const plist::ReadResult result = plist::readFile((fixtureFolder / expected.file).string());
        ASSERT_TRUE(result.document) << result.error.toString();
        const plist::Value root = result.document->root();
        const plist::Value tracks = root["Tracks"];
        const plist::Value entries = root["Playlists"];
        EXPECT_EQ(tracks.size(), expected.tracks);
        EXPECT_EQ(entries.size(), expected.playlists);

        const std::vector<Playlist> playlists = Playlist::playlistsWithLibrary(result.document);
        // Index of the next playlist to compare; it moves on only for entries that have an item
        // array, so it can lag behind i.
        std::size_t made = 0;
        // A set, so an ID missing from several playlists counts once.
        std::set<std::int64_t> unresolved;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const plist::Value items = entries.at(i)["Playlist Items"];
            if (!items.isArray())
                continue;
            ASSERT_LT(made, playlists.size());
            const Playlist &playlist = playlists[made++];
            EXPECT_EQ(playlist.dictionary(), entries.at(i));
            std::size_t resolvable = 0;
            for (std::size_t j = 0; j < items.size(); ++j) {
                // The item holds the ID as an integer, but Tracks is keyed by text, hence the
                // conversion for the lookup.
                const std::int64_t id = items.at(j)["Track ID"].integer();
                if (tracks[std::to_string(id)].isDict())
                    ++resolvable;
                else
                    unresolved.insert(id);
            }
            EXPECT_EQ(playlist.tracks().size(), resolvable);
            // Twelve items of which three do not resolve leave nine, one short of the ten a valid
            // playlist needs, whatever lists it has.
            EXPECT_EQ(playlist.validPlaylist(),
                      resolvable >= 10 &&
                          (playlist.hasNames() || playlist.hasAlbums() || playlist.hasArtists()));
        }
        // Catches playlists left over after the last matching entry.
        EXPECT_EQ(made, playlists.size());
        if (expected.file.starts_with("1_")) {
            EXPECT_EQ(unresolved.size(), 84u) << "SOURCES.md: 84 Track IDs not in Tracks";
        }
    }
}
