// Drawing wrong answers from a playlist's answer lists.
#include "Source/music/Playlist.h"
#include "Source/quiz/Random.h"
#include "tests/source/LibraryText.h"
#include "tests/source/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSet>

#include <map>
#include <set>

using namespace librarytext;

namespace {

// A library of one playlist whose tracks carry `names` as titles and the
// years from 1990 on.
class AnswerDrawing : public ::testing::Test
{
protected:
    // Turns the names into library text, parses it and keeps both the document and its playlists
    // for the test body. The name at index i gets Track ID 100 + i and year 1990 + i, and the
    // single playlist lists the tracks in that order.
    void load(const std::vector<std::string> &names)
    {
        std::vector<TrackText> tracks;
        std::vector<std::int64_t> items;
        for (std::size_t i = 0; i < names.size(); ++i) {
            TrackText track;
            track.id = static_cast<std::int64_t>(i) + 100;
            track.strings["Name"] = names[i];
            track.year = 1990 + static_cast<std::int64_t>(i);
            tracks.push_back(track);
            items.push_back(track.id);
        }
        document = read(library(tracksBody(tracks), {itemsArray(items)}));
        ASSERT_TRUE(document);
        playlists = Playlist::playlistsWithLibrary(document);
        ASSERT_EQ(playlists.size(), 1u);
        // Seeding comes last, so the draws of each test start from the same point and a
        // statistical check gives the same result on each run.
        RandomSeed(1802, 9373);
    }

    static std::vector<std::string> titles(int count)
    {
        std::vector<std::string> result;
        for (int i = 0; i < count; ++i)
            result.push_back("Song " + std::to_string(i));
        return result;
    }

    // Needs load() to have run, because front() of an empty vector is undefined.
    const Playlist &playlist() const { return playlists.front(); }

    // Declared before the playlists, so it is destroyed after them.
    std::shared_ptr<const plist::Document> document;
    std::vector<Playlist> playlists;
};

} // namespace

TEST_F(AnswerDrawing, DrawsDistinctValuesOfTheListAvoidingOne)
{
    load(titles(30));
    const auto list = playlist().answerList("Name");
    const std::set<std::string_view> values(list.begin(), list.end());
    // One draw proves little: four of 30 values would miss "Song 3" in about 87% of rounds even if
    // nothing were avoided. Over 200 rounds a miss by luck is practically impossible.
    for (int round = 0; round < 200; ++round) {
        const QStringList answers = playlist().possibleAnswers("Name", 4, QStringLiteral("Song 3"));
        ASSERT_EQ(answers.size(), 4);
        EXPECT_EQ(QSet<QString>(answers.begin(), answers.end()).size(), 4);
        for (const QString &answer : answers) {
            EXPECT_NE(answer, QStringLiteral("Song 3"));
            EXPECT_TRUE(values.count(answer.toStdString())) << answer.toStdString();
        }
    }
    // A count of zero or below gives an empty list, not the error that a key without a list gives.
    EXPECT_TRUE(playlist().possibleAnswers("Name", 0, QStringLiteral("Song 3")).isEmpty());
    EXPECT_TRUE(playlist().possibleAnswers(QStringLiteral("Name"), -1, {}).isEmpty());
}

TEST_F(AnswerDrawing, TenValuesWithTheAvoidedOneDrawEachOtherEquallyOften)
{
    load(titles(10));
    std::map<QString, int> seen;
    const int rounds = 9000;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &answer :
             playlist().possibleAnswers("Name", 4, QStringLiteral("Song 0")))
            ++seen[answer];
    }
    // count() looks without inserting; seen["Song 0"] would add an entry and spoil the size check
    // that follows.
    EXPECT_EQ(seen.count(QStringLiteral("Song 0")), 0u);
    ASSERT_EQ(seen.size(), 9u);
    // Each round draws 4 of the 9 eligible values, so each is expected 9000 * 4 / 9 = 4000 times.
    // The 5% tolerance allows 200 either way, about four standard deviations (roughly 47 each).
    const double expected = rounds * 4.0 / 9.0;
    for (const auto &[answer, count] : seen)
        EXPECT_NEAR(count, expected, expected * 0.05) << answer.toStdString();
}

TEST_F(AnswerDrawing, AValueToAvoidOutsideTheListLeavesAllEligible)
{
    // The titles end at "Song 9", so "Song 10" matches none of them. "Song 1", which it starts
    // with, has to stay eligible too.
    load(titles(10));
    std::set<QString> seen;
    for (int round = 0; round < 200; ++round) {
        for (const QString &answer :
             playlist().possibleAnswers("Name", 4, QStringLiteral("Song 10")))
            seen.insert(answer);
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST_F(AnswerDrawing, AValueThatReadsLikeTheAvoidedOneIsAvoided)
{
    load(titles(10));
    // The three spellings differ from "Song 0" by letter case, by a no-break space with a
    // bracketed suffix, and by a suffix after a dash.
    for (const QString &avoided : {QStringLiteral("song 0"), QStringLiteral("SONG\u00a00 (Live)"),
                                   QStringLiteral("Song 0 - 2011 Remaster")}) {
        std::set<QString> seen;
        for (int round = 0; round < 200; ++round) {
            for (const QString &answer : playlist().possibleAnswers("Name", 4, avoided))
                seen.insert(answer);
        }
        EXPECT_EQ(seen.size(), 9u) << avoided.toStdString();
        EXPECT_FALSE(seen.count(QStringLiteral("Song 0"))) << avoided.toStdString();
        // Asking for more than there are returns all eligible values, so the size counts them
        // directly: 10 - 1 = 9.
        EXPECT_EQ(playlist().possibleAnswers("Name", 20, avoided).size(), 9);
    }
}

TEST_F(AnswerDrawing, ValuesThatReadAlikeAreOneAnswerShownAsFirstMet)
{
    std::vector<std::string> names = titles(10);
    // Index 2 puts this spelling ahead of the plain "Song 5", so it is the one met first and
    // shown. The two names appended below come after their plain forms, which therefore stay.
    // Thirteen names make ten values.
    names.insert(names.begin() + 2, "SONG 5 (Remastered 2009)");
    names.push_back("song 7");
    names.push_back("Song\u200b 8");
    load(names);
    EXPECT_EQ(playlist().distinctValueCount("Name"), 10u);
    const auto list = playlist().answerList("Name");
    const std::set<std::string_view> values(list.begin(), list.end());
    EXPECT_EQ(values.size(), 10u);
    EXPECT_TRUE(values.count("SONG 5 (Remastered 2009)"));
    EXPECT_FALSE(values.count("Song 5"));
    EXPECT_TRUE(values.count("Song 7"));
    EXPECT_FALSE(values.count("song 7"));
    // The plain spelling rules out the value although the list shows it as "SONG 5 (Remastered
    // 2009)", which leaves 9 of 10.
    EXPECT_EQ(playlist().possibleAnswers("Name", 20, QStringLiteral("Song 5")).size(), 9);
}

TEST_F(AnswerDrawing, YearsAreDrawnAsTheirDecimalStrings)
{
    load(titles(12));
    // Twelve titles carry the years 1990 to 2001, so avoiding the first leaves 1991 to 2001.
    const QStringList years = playlist().possibleAnswers("Year", 4, QStringLiteral("1990"));
    ASSERT_EQ(years.size(), 4);
    for (const QString &year : years) {
        bool ok = false;
        const int value = year.toInt(&ok);
        EXPECT_TRUE(ok);
        EXPECT_GE(value, 1991);
        EXPECT_LE(value, 2001);
        // toInt() also accepts forms such as "+1991" or "01991"; turning the number back into text
        // rules these out.
        EXPECT_EQ(QString::number(value), year);
    }
}

TEST_F(AnswerDrawing, FewerEligibleValuesThanAskedGiveThoseThereAre)
{
    load(titles(10));
    const QStringList all = playlist().possibleAnswers("Name", 20, QStringLiteral("Song 9"));
    EXPECT_EQ(all.size(), 9);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 9);
    EXPECT_FALSE(all.contains(QStringLiteral("Song 9")));
    // A value that is not in the list takes nothing away, so all ten come back.
    EXPECT_EQ(playlist().possibleAnswers("Name", 20, QStringLiteral("other")).size(), 10);
}

TEST_F(AnswerDrawing, AKeyWithoutAListIsTheCallersError)
{
    load(titles(10));
    // load() sets only titles and years, so none of these keys has an answer list.
    for (const char *key : {"Album", "Composer", "Genre", ""}) {
        try {
            (void)playlist().possibleAnswers(key, 4, {});
            ADD_FAILURE() << "no failure for " << key;
        } catch (const InternalInconsistencyError &error) {
            // The text is compared character by character, so changing the message where it is
            // thrown breaks this test.
            EXPECT_STREQ(error.what(), "To few answers");
        }
    }
}

TEST_F(AnswerDrawing, TheSameSeedDrawsTheSameAnswers)
{
    load(titles(40));
    const QStringList first = playlist().possibleAnswers("Name", 4, {});
    // load() set this same seed just before the first draw. Without setting it again, the second
    // draw would continue the random sequence instead of repeating it.
    RandomSeed(1802, 9373);
    EXPECT_EQ(playlist().possibleAnswers("Name", 4, {}), first);
}
