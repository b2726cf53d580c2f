// The line under the playlist chooser: its figures and its reasons.
#include "Source/music/PlaylistStatus.h"
#include "tests/source/LibraryText.h"
#include "tests/source/QtPrinters.h"

#include <gtest/gtest.h>

using namespace librarytext;

namespace {

// One playlist of 20 songs by 20 artists, all on one album: a classic quiz
// can ask only their titles.
struct OneAlbum
{
    // Titles and artists reach 20 distinct values, past the 10 that an answer list needs, while
    // albums stay at 1 and composers at 0. The expected lines in both tests rest on these figures,
    // so changing a value here changes which reasons they must give.
    OneAlbum()
    {
        std::vector<TrackText> tracks;
        std::vector<std::int64_t> ids;
        for (int i = 1; i <= 20; ++i) {
            tracks.push_back({i,
                              {{"Name", "Title " + std::to_string(i)},
                               {"Artist", "Artist " + std::to_string(i)},
                               {"Album", "The Album"}},
                              std::nullopt});
            ids.push_back(i);
        }
        document = read(library(tracksBody(tracks), {itemsArray(ids)}));
        playlists = Playlist::playlistsWithLibrary(document);
    }
    std::shared_ptr<const plist::Document> document;
    std::vector<Playlist> playlists;
};

} // namespace

TEST(PlaylistStatus, EverySongNotPlayedIsToldSoTheFiguresAddUp)
{
    const OneAlbum library;
    ASSERT_EQ(library.playlists.size(), 1u);
    const Playlist &playlist = library.playlists.front();
    // Within a row the reasons and the playable songs add up to the total: 10 + 3 + 4 + 3 = 20 in
    // the second, 12 + 8 = 20 in the third. The last two rows have every song playable, so what
    // their lines add or say instead comes from the mix and the playlist's distinct values.
    const struct
    {
        PlaylistFileCounts counts;
        QuestionMix mix;
        QString line;
    } cases[] = {
        {{20, 20, 0, 0, 0, 0, 0},
         QuestionMix::EveryKind,
         QStringLiteral("All 20 songs can be played.")},
        {{20, 10, 3, 4, 3, 0, 0},
         QuestionMix::EveryKind,
         QStringLiteral("10 of 20 songs can be played. 4 files are missing. 3 are too short for a "
                        "sample. 3 have no file.")},
        {{20, 12, 0, 0, 0, 0, 8},
         QuestionMix::Artists,
         QStringLiteral("12 of 20 songs can be played. 8 lack what the chosen questions ask "
                        "about.")},
        {{20, 20, 0, 0, 0, 0, 0},
         QuestionMix::Classic,
         QStringLiteral("All 20 songs can be played. Only title questions: fewer than 10 "
                        "different albums. Choose \u201cEvery kind\u201d to be asked about its 20 "
                        "artists too.")},
        {{20, 20, 0, 0, 0, 0, 0},
         QuestionMix::Albums,
         QStringLiteral("Too few different albums to ask about: they need at least 10.")},
    };
    // The counts are handed in rather than taken from a file check, so a row can combine reasons
    // without files on disk.
    for (const auto &c : cases)
        EXPECT_EQ(PlaylistStatus::lineFor(&playlist, c.counts, true, {}, c.mix).text, c.line);
}

TEST(PlaylistStatus, APlaylistThatCannotGiveTheChosenKindSaysWhy)
{
    const OneAlbum library;
    const Playlist &playlist = library.playlists.front();
    // An empty reason means the mix can be played: 20 titles are enough for the classic one, 20
    // artists for the other.
    EXPECT_TRUE(PlaylistStatus::whyNotPlayable(playlist, QuestionMix::Classic).isEmpty());
    EXPECT_TRUE(PlaylistStatus::whyNotPlayable(playlist, QuestionMix::Artists).isEmpty());
    // No track has a composer, so the count is 0 against the 10 needed.
    EXPECT_EQ(PlaylistStatus::whyNotPlayable(playlist, QuestionMix::Composers),
              QStringLiteral("Too few different composers to ask about: they need at least 10."));
    // The advice is for the classic mix only.
    EXPECT_TRUE(PlaylistStatus::onlyTitlesAdvice(playlist, QuestionMix::EveryKind).isEmpty());
}
