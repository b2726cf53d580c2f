#include "Source/quiz/QuizCourse.h"

#include "Source/music/Track.h"
#include "tests/source/LibraryText.h"

#include <gtest/gtest.h>

using namespace librarytext;

namespace {

// One track with a title, an artist and an album, kept alive by its tree.
struct OneTrack
{
    std::shared_ptr<const plist::Document> document =
        read("<plist version=\"1.0\">" +
             trackDictionary(
                 {1, {{"Name", "Song"}, {"Artist", "Band"}, {"Album", "Record"}}, std::nullopt}) +
             "</plist>");
    Track track{document->root()};
};

const QStringList kAnswers{QStringLiteral("A"), QStringLiteral("Song"), QStringLiteral("C"),
                           QStringLiteral("D"), QStringLiteral("E")};

} // namespace

TEST(QuizCourse, RecordsEachJudgedQuestionAndCountsItForItsPlayer)
{
    const OneTrack one;
    QuizCourse course;
    course.begin(3);
    // Right after 2 s, wrong, then the time runs out.
    const struct
    {
        AnswerResult result;
        std::int32_t chosenRow;
        std::int32_t pointsLeft;
    } answers[] = {{0, 1, 80}, {1, 3, 60}, {2, 1, 0}};
    double now = 10.0;
    for (const auto &answer : answers) {
        course.setUp(one.track, 0, kAnswers, 1);
        EXPECT_EQ(course.currentTrack(), &one.track);
        course.openAnswers(now);
        now += 2.0;
        course.judge(answer.result, answer.chosenRow, answer.pointsLeft, now);
        EXPECT_EQ(course.currentTrack(), nullptr);
    }

    ASSERT_EQ(course.questions().size(), 3u);
    EXPECT_TRUE(course.isOver());
    const AskedQuestion &right = course.questions()[0];
    EXPECT_EQ(right.title, QStringLiteral("Song"));
    EXPECT_EQ(right.artist, QStringLiteral("Band"));
    EXPECT_EQ(right.album, QStringLiteral("Record"));
    EXPECT_EQ(right.chosenAnswer(), QStringLiteral("Song"));
    EXPECT_EQ(right.correctAnswer(), QStringLiteral("Song"));
    EXPECT_EQ(right.points, 80);
    EXPECT_DOUBLE_EQ(right.answerSeconds, 2.0);
    // A wrong answer wins nothing, whatever was left on the countdown.
    EXPECT_EQ(course.questions()[1].points, 0);
    EXPECT_EQ(course.questions()[1].chosenAnswer(), QStringLiteral("D"));
    // Nobody answered: no row and no player, whatever the selector showed.
    EXPECT_EQ(course.questions()[2].chosenRow, -1);
    EXPECT_EQ(course.questions()[2].player, -1);

    const QuizProgress progress = course.progress();
    EXPECT_EQ(progress.score, 80);
    EXPECT_EQ(progress.answeredCorrectly, 1);
    EXPECT_EQ(progress.answeredIncorrectly, 1);
    EXPECT_EQ(progress.unansweredQuestions, 1);
    EXPECT_EQ(progress.answeredQuestions, 3);
    EXPECT_EQ(progress.correctAnswerRow, 1);
}

TEST(QuizCourse, AnswerTimeLeavesOutPausesAndADroppedQuestionIsNotRecorded)
{
    const OneTrack one;
    QuizCourse course;
    course.begin(2);
    course.setUp(one.track, 2, kAnswers, 1);
    course.openAnswers(100.0);
    course.pause(101.0);
    course.pause(150.0); // a second pause call while paused changes nothing
    course.resume(160.0);
    course.judge(0, 1, 50, 161.5);
    EXPECT_DOUBLE_EQ(course.questions()[0].answerSeconds, 2.5);

    // Set up but dropped before it opened (the game ended early).
    course.setUp(one.track, 0, kAnswers, 4);
    course.drop();
    EXPECT_EQ(course.currentTrack(), nullptr);
    EXPECT_EQ(course.answeredQuestions(), 1);
    EXPECT_FALSE(course.isOver());

    // A new quiz forgets the last one.
    course.begin(5);
    EXPECT_TRUE(course.questions().empty());
    EXPECT_EQ(course.soloPlayer().score, 0);
    EXPECT_EQ(course.remainingQuestions(), 5);
}

TEST(QuizCourse, MissesCostTheirPlayerAndLeaveTheQuestionOpenForTheOthers)
{
    const OneTrack one;
    QuizCourse course;
    course.begin(2, QStringList{QStringLiteral("Ann"), QStringLiteral("Bo"), QStringLiteral("Cy")});
    ASSERT_EQ(course.players().size(), 3u);
    EXPECT_EQ(course.players()[1].name, QStringLiteral("Bo"));

    // Ann answers wrongly, Bo runs out of time, Cy is right.
    course.setUp(one.track, 0, kAnswers, 1);
    course.openAnswers(10.0);
    course.miss(0, 3, 4);
    course.miss(1, -1, 3);
    EXPECT_TRUE(course.isOut(0));
    EXPECT_TRUE(course.isOut(1));
    EXPECT_FALSE(course.isOut(2));
    EXPECT_EQ(course.currentTrack(), &one.track) << "still open";
    const AskedQuestion &first = course.judge(0, 1, 6, 12.0, 2);
    ASSERT_EQ(first.misses.size(), 2u);
    EXPECT_EQ(first.misses[1].chosenRow, -1);
    EXPECT_EQ(first.pointsOf(0), -4);
    EXPECT_EQ(first.pointsOf(1), -3);
    EXPECT_EQ(first.pointsOf(2), 6);

    // The next question lets everybody in again; Ann misses and nobody
    // else answers: unanswered for Bo and Cy only.
    course.setUp(one.track, 0, kAnswers, 1);
    EXPECT_FALSE(course.isOut(0));
    course.openAnswers(20.0);
    course.miss(0, 2, 1);
    const AskedQuestion &second = course.judge(2, -1, 0, 25.0);
    EXPECT_EQ(second.player, -1);
    EXPECT_EQ(second.pointsOf(0), -1);
    EXPECT_EQ(second.pointsOf(2), 0);

    const std::vector<QuizPlayer> &players = course.players();
    const int expected[3][4] = {// score, right, wrong, unanswered
                                {-5, 0, 2, 0},
                                {-3, 0, 1, 1},
                                {6, 1, 0, 1}};
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(players[p].score, expected[p][0]) << p;
        EXPECT_EQ(players[p].answeredCorrectly, expected[p][1]) << p;
        EXPECT_EQ(players[p].answeredIncorrectly, expected[p][2]) << p;
        EXPECT_EQ(players[p].unansweredQuestions, expected[p][3]) << p;
    }
}
