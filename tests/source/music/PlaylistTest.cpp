// The track and playlist model over small libraries written as text.
#include "Source/music/Playlist.h"
#include "tests/source/LibraryText.h"
#include "tests/source/QtPrinters.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

using namespace librarytext;

namespace {

// `count` tracks with ids from 1; `fill` sets each one's values.
std::vector<TrackText> makeTracks(int count, const std::function<void(int, TrackText &)> &fill)
{
    // `fill` gets an index from 0 while ids start at 1, so the track with id 1 is the one filled
    // for index 0. The id is set before the call, so `fill` sees it.
    std::vector<TrackText> tracks;
    for (int i = 0; i < count; ++i) {
        TrackText track;
        track.id = i + 1;
        fill(i, track);
        tracks.push_back(track);
    }
    return tracks;
}

std::vector<std::int64_t> ids(int count)
{
    // The ids match those `makeTracks` gives, so a playlist of `ids(n)` lists all of its n tracks
    // in library order.
    std::vector<std::int64_t> result;
    for (int i = 1; i <= count; ++i)
        result.push_back(i);
    return result;
}

void distinctNames(int i, TrackText &track)
{
    // Only the title is set, so albums, artists, composers and years count 0 for these tracks. The
    // track with id 1 is called "Title 0".
    track.strings["Name"] = "Title " + std::to_string(i);
}

// One row of the table that `EdgeCases` runs: a library with a single playlist dictionary, and
// what the model must make of it.
struct ModelCase
{
    const char *what;
    std::string tracks;   // body of "Tracks"
    std::string playlist; // body of the one playlist dictionary
    // Whether the dictionary gives a playlist at all. When false, the test stops after that check
    // and the fields below are not looked at.
    bool made;
    std::size_t trackCount;
    // The order must be that of `Playlist::answerKeys` and of the `has` array in `EdgeCases`,
    // since one index runs through all three. These are the counts before the minimum of 10 is
    // applied, so a 9 here goes with an empty answer list.
    std::array<std::size_t, 5> distinct; // Name, Album, Artist, Composer, Year
    bool valid;
};

std::vector<ModelCase> modelCases()
{
    std::vector<ModelCase> cases;
    // Ten titles are just enough for a valid playlist, so in the rows that share this text the
    // loss of a single title would show in `valid`.
    const std::string tenTitles = tracksBody(makeTracks(10, distinctNames));

    {
        std::vector<std::int64_t> items = ids(10);
        // The unknown id goes between 3 and 4, not at the end, so the row also shows that reading
        // goes on after it: 11 items give 10 tracks.
        items.insert(items.begin() + 3, 99);
        cases.push_back({"an item naming no track is skipped",
                         tenTitles,
                         itemsArray(items),
                         true,
                         10,
                         {10, 0, 0, 0, 0},
                         true});
    }
    // An empty array still makes a playlist, unlike the absent or mistyped array in the next two
    // rows.
    cases.push_back({"empty Playlist Items: no tracks, no lists, not valid",
                     tenTitles,
                     itemsArray({}),
                     true,
                     0,
                     {0, 0, 0, 0, 0},
                     false});
    cases.push_back({"no Playlist Items: no playlist",
                     tenTitles,
                     "<key>Name</key><string>Smart</string>",
                     false,
                     0,
                     {},
                     false});
    cases.push_back({"Playlist Items that is no array: no playlist",
                     tenTitles,
                     "<key>Playlist Items</key><string>1</string>",
                     false,
                     0,
                     {},
                     false});
    // This row and the next hold the minimum from both sides: 10 is enough, 9 is not. All titles
    // are equal, so names count 1 and only the albums can make the playlist valid.
    cases.push_back({"exactly 10 distinct albums give a list",
                     tracksBody(makeTracks(10,
                                           [](int i, TrackText &t) {
                                               t.strings["Name"] = "Same";
                                               t.strings["Album"] = "Album " + std::to_string(i);
                                           })),
                     itemsArray(ids(10)),
                     true,
                     10,
                     {1, 10, 0, 0, 0},
                     true});
    cases.push_back({"9 distinct albums give none",
                     tracksBody(makeTracks(10,
                                           [](int i, TrackText &t) {
                                               t.strings["Name"] = "Same";
                                               // Index 9 wraps round to "Album 0", so ten tracks
                                               // carry nine albums. The track count stays at 10,
                                               // which leaves the albums as the only thing that
                                               // falls short.
                                               t.strings["Album"] =
                                                   "Album " + std::to_string(i % 9);
                                           })),
                     itemsArray(ids(10)),
                     true,
                     10,
                     {1, 9, 0, 0, 0},
                     false});
    cases.push_back({"9 tracks, however varied, are not valid",
                     tracksBody(makeTracks(9,
                                           [](int i, TrackText &t) {
                                               const std::string n = std::to_string(i);
                                               // Assigning the whole map sets four keys at once,
                                               // and the year is set apart. Every key then has 9
                                               // distinct values, one short of a list.
                                               t.strings = {{"Name", "N" + n},
                                                            {"Album", "A" + n},
                                                            {"Artist", "R" + n},
                                                            {"Composer", "C" + n}};
                                               t.year = 1900 + i;
                                           })),
                     itemsArray(ids(9)),
                     true,
                     9,
                     {9, 9, 9, 9, 9},
                     false});
    cases.push_back({"equal titles count once, and so do titles that read alike",
                     tracksBody(makeTracks(12,
                                           [](int i, TrackText &t) {
                                               // Indexes 0, 1 and 2 fold into one title despite the
                                               // different case and the "(Live)". Indexes 3 to 11
                                               // add nine more, which makes exactly 10: counting
                                               // the live title separately would give 11.
                                               t.strings["Name"] = i == 0 || i == 1 ? "Song"
                                                                   : i == 2
                                                                       ? "song (Live)"
                                                                       : "T" + std::to_string(i);
                                           })),
                     itemsArray(ids(12)),
                     true,
                     12,
                     {10, 0, 0, 0, 0},
                     true});
    cases.push_back({"10 albums of which two read alike are 9: no list, not valid",
                     tracksBody(makeTracks(10,
                                           [](int i, TrackText &t) {
                                               // "ALBUM 0" differs from the first track's "Album 0"
                                               // only in case. Compared letter by letter there
                                               // would be 10 albums and a list; read alike there
                                               // are 9 and none.
                                               t.strings["Album"] =
                                                   i == 9 ? "ALBUM 0"
                                                          : "Album " + std::to_string(i);
                                           })),
                     itemsArray(ids(10)),
                     true,
                     10,
                     {0, 9, 0, 0, 0},
                     false});
    cases.push_back({"a track without Year adds no year; equal years count once",
                     tracksBody(makeTracks(12,
                                           [](int i, TrackText &t) {
                                               // Index 0 gets no year. Indexes 1 to 10 give 1990 to
                                               // 1999 and index 11 repeats 1999, so twelve tracks
                                               // have 10 distinct years. That is enough for a list
                                               // of years, yet the playlist is still not valid.
                                               if (i == 0)
                                                   return;
                                               t.year = i == 11 ? 1999 : 1989 + i;
                                           })),
                     itemsArray(ids(12)),
                     true,
                     12,
                     {0, 0, 0, 0, 10},
                     false}); // years alone ask nothing
    cases.push_back({"a year written as text is the same year as the number",
                     tracksBody(makeTracks(12,
                                           [](int i, TrackText &t) {
                                               // Indexes 0 to 9 give the numbers 1990 to 1999. The
                                               // text "1990" joins the number and adds nothing,
                                               // while " 2000", with its leading space, is the
                                               // eleventh value.
                                               if (i == 10)
                                                   t.strings["Year"] = "1990";
                                               else if (i == 11)
                                                   t.strings["Year"] = " 2000";
                                               else
                                                   t.year = 1990 + i;
                                           })),
                     itemsArray(ids(12)),
                     true,
                     12,
                     {0, 0, 0, 0, 11},
                     false}); // years alone ask nothing
    // Id 1 comes first and last, so 11 items give 11 tracks but still 10 titles.
    cases.push_back({"the same track twice counts twice in tracks, once in the lists",
                     tenTitles,
                     itemsArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}),
                     true,
                     11,
                     {10, 0, 0, 0, 0},
                     true});
    // Three kinds of bad item: an id written as text, a dictionary without a Track ID, and an item
    // that is no dictionary. Each is dropped alone, so the playlist is made, with no tracks. Ids
    // 1, 2 and 3 do exist in the library, so a lenient reading would find tracks.
    cases.push_back({"a Track ID that is no integer names no track",
                     tenTitles,
                     "<key>Playlist Items</key><array><dict><key>Track ID</key><string>1</string>"
                     "</dict><dict><key>Other</key><integer>2</integer></dict>"
                     "<string>3</string></array>",
                     true,
                     0,
                     {0, 0, 0, 0, 0},
                     false});
    // Id 11 has a key in "Tracks", but its value is text, so the item is dropped like one whose
    // key is absent. One title is left, too few for a list.
    cases.push_back({"a Tracks entry that is no dictionary gives no track",
                     tenTitles + "<key>11</key><string>not a track</string>",
                     itemsArray({1, 11}),
                     true,
                     1,
                     {1, 0, 0, 0, 0},
                     false});
    // The items ask for 7 and 0, whose keys would be "7" and "0". Keys that merely parse to the
    // same numbers, "007" and "-0", must not match, even though the dictionaries under them carry
    // the right ids.
    cases.push_back({"only the canonical decimal key is the track's",
                     "<key>007</key>" + trackDictionary({7, {{"Name", "Bond"}}, {}}) +
                         "<key>-0</key>" + trackDictionary({0, {{"Name", "Zero"}}, {}}),
                     itemsArray({7, 0}),
                     true,
                     0,
                     {0, 0, 0, 0, 0},
                     false});
    // Here the two results part: ten composers do get an answer list, but a list alone does not
    // make the playlist valid.
    cases.push_back(
        {"composers alone make no playlist valid: no question starts from them",
         tracksBody(makeTracks(
             10, [](int i, TrackText &t) { t.strings["Composer"] = "C" + std::to_string(i); })),
         itemsArray(ids(10)),
         true,
         10,
         {0, 0, 0, 10, 0},
         false});
    cases.push_back({"nor do composers and years together",
                     tracksBody(makeTracks(10,
                                           [](int i, TrackText &t) {
                                               t.strings["Composer"] = "C" + std::to_string(i);
                                               t.year = 1990 + i;
                                           })),
                     itemsArray(ids(10)),
                     true,
                     10,
                     {0, 0, 0, 10, 10},
                     false});
    // The composers are as in the rows before, so the ten artists alone turn the result to valid.
    cases.push_back({"an artist list with them does",
                     tracksBody(makeTracks(10,
                                           [](int i, TrackText &t) {
                                               t.strings["Composer"] = "C" + std::to_string(i);
                                               t.strings["Artist"] = "A" + std::to_string(i);
                                           })),
                     itemsArray(ids(10)),
                     true,
                     10,
                     {0, 0, 10, 10, 0},
                     true});
    cases.push_back({"a track without Location stays in the playlist",
                     tracksBody(makeTracks(10,
                                           [](int i, TrackText &t) {
                                               distinctNames(i, t);
                                               // Only index 9 lacks a Location. Were that track
                                               // dropped, 9 titles would be left and the playlist
                                               // would not be valid.
                                               if (i < 9)
                                                   t.strings["Location"] = "file:///x.mp3";
                                           })),
                     itemsArray(ids(10)),
                     true,
                     10,
                     {10, 0, 0, 0, 0},
                     true});
    return cases;
}

} // namespace

TEST(PlaylistModel, EdgeCases)
{
    // All rows run in one test, so a failed ASSERT ends the rows after it too, while a failed
    // EXPECT lets them go on. The trace names the row in either case.
    for (const ModelCase &c : modelCases()) {
        SCOPED_TRACE(c.what);
        const auto document = read(library(c.tracks, {c.playlist}));
        ASSERT_TRUE(document);
        const std::vector<Playlist> playlists = Playlist::playlistsWithLibrary(document);
        ASSERT_EQ(playlists.size(), c.made ? 1u : 0u);
        // There is no first playlist to look at in these rows, and calling `front()` on an empty
        // vector is undefined.
        if (!c.made)
            continue;
        const Playlist &playlist = playlists.front();
        EXPECT_EQ(playlist.tracks().size(), c.trackCount);
        // In the order of `Playlist::answerKeys`, because the loop below reads it by the same
        // index. The size is fixed at 5, so a new answer key needs an entry here and in each row's
        // `distinct`.
        const bool has[5] = {playlist.hasNames(), playlist.hasAlbums(), playlist.hasArtists(),
                             playlist.hasComposers(), playlist.hasYears()};
        for (std::size_t k = 0; k < Playlist::answerKeys.size(); ++k) {
            const std::string_view key = Playlist::answerKeys[k];
            SCOPED_TRACE(std::string(key));
            EXPECT_EQ(playlist.distinctValueCount(key), c.distinct[k]);
            // The count is reported whatever its size, but the list is kept only from 10 values
            // on. With 9 albums, for example, the count is 9, `hasAlbums()` is false and the list
            // is empty.
            const bool kept = c.distinct[k] >= 10;
            EXPECT_EQ(has[k], kept);
            EXPECT_EQ(playlist.answerList(key).size(), kept ? c.distinct[k] : 0u);
        }
        EXPECT_EQ(playlist.validPlaylist(), c.valid);
    }
}

TEST(PlaylistModel, AnswerListsHoldDistinctValuesAndDecimalYears)
{
    const auto tracks = makeTracks(12, [](int i, TrackText &t) {
        // The six odd indexes share one artist and the six even ones have their own, which makes
        // 7, too few for a list. The name has a non-ASCII letter and an ampersand, so it also has
        // to pass through the XML.
        t.strings["Artist"] = i % 2 ? "Ärzte & Co" : "Artist " + std::to_string(i);
        // Index 0 gives a negative year and the others 1996 to 2006, so there are 12 distinct
        // years, each expected as plain decimal text.
        t.year = i == 0 ? -5 : 1995 + i;
    });
    const auto document = read(library(tracksBody(tracks), {itemsArray(ids(12))}));
    ASSERT_TRUE(document);
    const auto playlists = Playlist::playlistsWithLibrary(document);
    ASSERT_EQ(playlists.size(), 1u);
    const auto years = playlists[0].answerList("Year");
    std::set<std::string_view> yearSet(years.begin(), years.end());
    EXPECT_EQ(yearSet.size(), 12u);
    EXPECT_TRUE(yearSet.count("-5"));
    EXPECT_TRUE(yearSet.count("1996"));
    EXPECT_TRUE(yearSet.count("2006"));
    EXPECT_EQ(playlists[0].distinctValueCount("Artist"), 7u);
    EXPECT_FALSE(playlists[0].hasArtists());
}

TEST(PlaylistModel, LibraryOrderAndMissingParts)
{
    const std::string tracks = tracksBody(makeTracks(10, distinctNames));
    // Three playlist dictionaries, of which "Folder" has no items and gives no playlist. "Two"
    // therefore comes at index 1, not 2.
    const auto document = read(library(
        tracks, {"<key>Name</key><string>Library</string><key>Playlist ID</key><integer>7</integer>"
                 "<key>Master</key><true/>" +
                     itemsArray(ids(10)),
                 "<key>Name</key><string>Folder</string>",
                 "<key>Name</key><string>Two</string><key>Playlist ID</key><integer>9</integer>" +
                     itemsArray({2, 1})}));
    ASSERT_TRUE(document);
    const auto playlists = Playlist::playlistsWithLibrary(document);
    ASSERT_EQ(playlists.size(), 2u);
    EXPECT_EQ(playlists[0].valueForUndefinedKey("Name").string(), "Library");
    EXPECT_EQ(playlists[0].valueForUndefinedKey("Playlist ID").integer(), 7);
    EXPECT_TRUE(playlists[0].valueForUndefinedKey("Master").boolean());
    // A key that the dictionary lacks gives a value that tests false, not an error.
    EXPECT_FALSE(playlists[1].valueForUndefinedKey("Master"));
    EXPECT_EQ(playlists[1].valueForUndefinedKey("Playlist ID").integer(), 9);
    ASSERT_EQ(playlists[1].tracks().size(), 2u);
    // The items are 2, then 1, so the tracks follow the playlist's order and not the library's. Id
    // 2 is the track filled for index 1, hence "Title 1" first.
    EXPECT_EQ(playlists[1].tracks()[0].stringForKey("Name"), QStringLiteral("Title 1"));
    EXPECT_EQ(playlists[1].tracks()[1].stringForKey("Name"), QStringLiteral("Title 0"));

    // A library without "Tracks" still lists its playlists, with no tracks.
    const auto noTracks = read(library(std::nullopt, {itemsArray(ids(3))}));
    ASSERT_TRUE(noTracks);
    const auto empty = Playlist::playlistsWithLibrary(noTracks);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].tracks().empty());

    // Roots that are no library give no playlists, and no failure.
    for (const char *xml : {"<plist><array/></plist>", "<plist><dict/></plist>",
                            "<plist><dict><key>Playlists</key><dict/></dict></plist>"}) {
        // Each text must parse, so that the empty result comes from the model and not from a
        // failed read.
        const auto other = read(xml);
        ASSERT_TRUE(other);
        EXPECT_TRUE(Playlist::playlistsWithLibrary(other).empty()) << xml;
    }
    // A null document is accepted as well and gives no playlists.
    EXPECT_TRUE(Playlist::playlistsWithLibrary(nullptr).empty());
}

TEST(PlaylistModel, PlaylistIDsAreTakenAsIntegers)
{
    // 4294967298 is 2^32 + 2, so an id cut to 32 bits would come out as 2. Reals lose their
    // fraction, 2.9 giving 2, but 1e300 is beyond 64 bits and gives no id, and text is not parsed
    // even when it holds a number.
    const std::pair<const char *, std::optional<std::int64_t>> cases[] = {
        {"<integer>4294967298</integer>", 4294967298},
        {"<integer>-7</integer>", -7},
        {"<real>2.0</real>", 2},
        {"<real>2.9</real>", 2},
        {"<real>1e300</real>", std::nullopt},
        {"<string>2</string>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value);
        // An empty value leaves out the key as well, which tests an absent id rather than an empty
        // one.
        const std::string id = *value ? std::string("<key>Playlist ID</key>") + value : "";
        const auto document =
            read(library(tracksBody(makeTracks(1, distinctNames)), {id + itemsArray(ids(1))}));
        ASSERT_TRUE(document);
        const auto playlists = Playlist::playlistsWithLibrary(document);
        // The playlist is made whether or not its id can be read; only `playlistID()` is left
        // without a value.
        ASSERT_EQ(playlists.size(), 1u);
        EXPECT_EQ(playlists[0].playlistID(), expected);
    }
}

TEST(PlaylistModel, TracksAreEqualOnlyToThemselves)
{
    // Id 1 is listed three times, twice in the first playlist and once in the second, which gives
    // three `Track` objects over one dictionary.
    const auto document = read(library(tracksBody(makeTracks(2, distinctNames)),
                                       {itemsArray({1, 1, 2}), itemsArray({1})}));
    ASSERT_TRUE(document);
    const auto playlists = Playlist::playlistsWithLibrary(document);
    ASSERT_EQ(playlists.size(), 2u);
    const Track &first = playlists[0].tracks()[0];
    const Track &again = playlists[0].tracks()[1];
    const Track &elsewhere = playlists[1].tracks()[0];
    // The shared dictionary is checked first, so the inequality below cannot come from differing
    // data. Equality tells which entry of which playlist is meant, not which song.
    EXPECT_EQ(first.dictionary(), again.dictionary());
    EXPECT_EQ(first.dictionary(), elsewhere.dictionary());
    EXPECT_TRUE(first == first);
    EXPECT_FALSE(first == again);
    EXPECT_FALSE(first == elsewhere);
}

TEST(PlaylistModel, MovingPlaylistsKeepsTheirTracksInPlace)
{
    const auto document =
        read(library(tracksBody(makeTracks(3, distinctNames)), {itemsArray({1, 2, 3})}));
    ASSERT_TRUE(document);
    auto playlists = Playlist::playlistsWithLibrary(document);
    ASSERT_EQ(playlists.size(), 1u);
    // The address is what is tested: a pointer to a track must outlast a move of the playlist that
    // holds it.
    const Track *before = &playlists[0].tracks()[1];
    std::vector<Playlist> moved;
    moved.push_back(std::move(playlists[0]));
    // Destroying the moved-from playlist before looking shows that the tracks now belong to the
    // new one.
    playlists.clear();
    EXPECT_EQ(&moved[0].tracks()[1], before);
    EXPECT_EQ(moved[0].tracks()[1].stringForKey("Name"), QStringLiteral("Title 1"));
}

TEST(TrackModel, LookupsByKey)
{
    // The two escaped bytes are the UTF-8 form of one accented letter, and `&amp;` must come back
    // as a bare ampersand. The values are text, integers and a boolean, to show which of them can
    // be read as a string.
    const std::string body =
        "<key>5</key><dict><key>Track ID</key><integer>5</integer><key>Name</key>"
        "<string>Caf\xc3\xa9 &amp; Bar</string><key>Year</key><integer>1999</integer>"
        "<key>Total Time</key><integer>215000</integer><key>Compilation</key><true/></dict>";
    const auto document = read(library(body, {itemsArray({5})}));
    ASSERT_TRUE(document);
    const auto playlists = Playlist::playlistsWithLibrary(document);
    ASSERT_EQ(playlists.size(), 1u);
    ASSERT_EQ(playlists[0].tracks().size(), 1u);
    const Track &track = playlists[0].tracks()[0];
    EXPECT_EQ(track.stringForKey("Name"), QString::fromUtf8("Caf\xc3\xa9 & Bar"));
    // The integer is turned into decimal text, while the boolean below gives an empty string, the
    // same as a missing key. Only `valueForUndefinedKey` can tell those two apart.
    EXPECT_EQ(track.stringForKey("Year"), QStringLiteral("1999"));
    EXPECT_EQ(track.valueForUndefinedKey("Total Time").integer(), 215000);
    EXPECT_TRUE(track.stringForKey("Compilation").isEmpty());
    EXPECT_FALSE(track.valueForUndefinedKey("Album"));
    EXPECT_TRUE(track.stringForKey("Album").isEmpty());
    // A null value is no dictionary, so no track is made from it.
    EXPECT_FALSE(Track::trackWithDictionary(plist::Value()));
}

TEST(PlaylistModel, PlaylistsKeepTheLibraryTreeAlive)
{
    // Declared outside the block so that it outlives `document`. After the block the playlists are
    // all that can keep the parsed tree, and the lookups that follow read from it.
    std::vector<Playlist> playlists;
    {
        const auto document =
            read(library(tracksBody(makeTracks(12, distinctNames)), {itemsArray(ids(12))}));
        ASSERT_TRUE(document);
        playlists = Playlist::playlistsWithLibrary(document);
    }
    ASSERT_EQ(playlists.size(), 1u);
    EXPECT_EQ(playlists[0].tracks()[11].stringForKey("Name"), QStringLiteral("Title 11"));
    EXPECT_EQ(playlists[0].answerList("Name").size(), 12u);
    // Asks for 4 of the 12 titles, so drawing answers must work after the document is gone too.
    EXPECT_EQ(playlists[0].possibleAnswers("Name", 4, {}).size(), 4);
}

TEST(PlaylistModel, ALargeLibraryGivesTheSameListsAsASmallOne)
{
    // Large enough that the track table numbers its keys on threads of
    // their own; every playlist sees the same values as counted here.
    constexpr int count = 30000;
    const auto tracks = makeTracks(count, [](int i, TrackText &track) {
        track.strings["Name"] = "Title " + std::to_string(i % 7000);
        track.strings["Album"] = "Album " + std::to_string(i % 300);
        // Two tracks in three have an artist. As 3 and 50 share no factor, all 50 artists still
        // occur.
        if (i % 3)
            track.strings["Artist"] = "Artist " + std::to_string(i % 50);
        track.strings["Composer"] = "Composer " + std::to_string(i % 9);
        track.year = 1950 + i % 60;
    });
    std::vector<std::int64_t> every = ids(count);
    // Ids 7001 and 7002 stand for indexes 7000 and 7001, where the titles start again at 0 and 1.
    // They bring in repeated titles from far apart in the library.
    std::vector<std::int64_t> few = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 7001, 7002};
    const auto document = read(library(tracksBody(tracks), {itemsArray(every), itemsArray(few)}));
    ASSERT_TRUE(document);
    const auto playlists = Playlist::playlistsWithLibrary(document);
    ASSERT_EQ(playlists.size(), 2u);
    const std::array<std::size_t, 5> all = {7000, 300, 50, 9, 60};
    // The short list covers indexes 0 to 11, 7000 and 7001. The last two repeat titles 0 and 1,
    // leaving 12, but add albums 100 and 101, making 14, and the years 1990 and 1991, also 14.
    // Eight of the first twelve have an artist, and index 7000 adds "Artist 0", while 7001 repeats
    // "Artist 1": 9. Composers go round after 9.
    const std::array<std::size_t, 5> some = {12, 14, 9, 9, 14};
    for (std::size_t k = 0; k < Playlist::answerKeys.size(); ++k) {
        const std::string_view key = Playlist::answerKeys[k];
        EXPECT_EQ(playlists[0].distinctValueCount(key), all[k]) << key;
        EXPECT_EQ(playlists[1].distinctValueCount(key), some[k]) << key;
    }
    const auto years = playlists[0].answerList("Year");
    const std::set<std::string_view> yearSet(years.begin(), years.end());
    // The ends of the range: `1950 + i % 60` runs from 1950 to 2009.
    EXPECT_TRUE(yearSet.count("1950"));
    EXPECT_TRUE(yearSet.count("2009"));
    EXPECT_FALSE(playlists[1].hasComposers()) << "9 composers are too few";
    // Its titles and albums pass 10, so the composers and artists, with 9 each, do not stand in
    // the way.
    EXPECT_TRUE(playlists[1].validPlaylist());
}
