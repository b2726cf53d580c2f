// The rules of a party question on the virtual clock: who wins a buzz, the
// lockout, rebounds, penalties, the time to answer, ties and the pause,
// through a host that writes down what the round asks of it.
#include "Source/party/PartyRound.h"
#include "Source/party/InputArbiter.h"

#include "Source/music/Track.h"
#include "tests/source/LibraryText.h"

#include "platform/Timer.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using namespace librarytext;
using namespace Qt::StringLiterals;

// Keeps the parsed document beside the track built from its root. The order of the members
// matters: they are initialised as declared, so document must be ready before track reads it.
struct OneTrack
{
    std::shared_ptr<const plist::Document> document =
        read("<plist version=\"1.0\">" + trackDictionary({1, {{"Name", "Song"}}, std::nullopt}) +
             "</plist>");
    Track track{document->root()};
};

// Row 2 is where the fixture puts "Song", the name of the track asked for. In the scripts a choice
// of row 2 is therefore right and a choice of another valid row is a miss.
constexpr std::int32_t kCorrectRow = 2;

// Writes down every call; runs the answer time on the platform clock as the
// question cycle does.
class RecordingHost final : public PartyRound::Host
{
public:
    std::int32_t pointsLeft() const override { return points; }
    std::int32_t rowCount() const override { return 5; }
    // The log leaves out the seconds, so a wrong answer time shows up only through the moment at
    // which the timer calls answerTimeUp().
    void holdForAnswer(std::size_t player, double seconds) override
    {
        log.push_back("hold " + std::to_string(player));
        answerTimer = platform::Timer::scheduledTimer(
            seconds, [this](platform::Timer *) { round->answerTimeUp(); });
    }
    void highlight(std::size_t player, std::int32_t row) override
    {
        log.push_back("highlight " + std::to_string(player) + " " + std::to_string(row));
    }
    // The timer has to be stopped here, because the question goes on after a miss. Left running,
    // it could call answerTimeUp() during the turn of the next player. It relies on an earlier
    // holdForAnswer() having set answerTimer.
    void missed(std::size_t player, std::int32_t row, std::int32_t penalty) override
    {
        answerTimer->invalidate();
        log.push_back("miss " + std::to_string(player) + " " + std::to_string(row) + " -" +
                      std::to_string(penalty));
    }
    void resumeQuestion() override { log.push_back("resume"); }
    // Stake and answering player are read before questionJudged() tells the round that the
    // question is over. When the last player has missed, this call follows missed() directly with
    // row -1, without a resume between them, so the timer is stopped a second time. If no player
    // is answering, player 0 is passed.
    void judgeQuestion(AnswerResult result, std::int32_t row) override
    {
        answerTimer->invalidate();
        log.push_back("judge " + std::to_string(result) + " " + std::to_string(row));
        // The countdown stands still while a player answers: what was left
        // at the buzz is won.
        course->judge(result, row, round->stake(), platform::clock().now(),
                      round->answeringPlayer().value_or(0));
        round->questionJudged();
    }

    std::int32_t points = 10;
    std::vector<std::string> log;
    platform::TimerRef answerTimer;
    // Neither pointer is owned. The round takes the host in its constructor, so the test can fill
    // these in only afterwards, and must do so before a timer or a judgement uses them.
    PartyRound *round = nullptr;
    QuizCourse *course = nullptr;
};

// One step of a question's script.
struct Buzz
{
    std::size_t player;
    // Orders buzzes of the same source only. Between two sources the seconds on the clock decide,
    // as their stamps have no common zero.
    std::int64_t stamp; // on the source's own time line
    int source = 0;
    // A negative value is replaced by the virtual time at which the step is played, so scripts
    // with one source can leave it out.
    double seconds = -1; // on the clock; -1: now
};
struct Press
{
    std::size_t player;
    AnswerInput input;
};
struct Wait
{
    double seconds;
};
struct Points
{
    // Changes what pointsLeft() returns from then on, without moving the clock. A script can thus
    // set the penalty of the next miss independently of its waits.
    std::int32_t left; // the countdown moved on
};
struct Pause
{
    bool paused;
};
using Step = std::variant<Buzz, Press, Wait, Points, Pause>;

AnswerInput row(std::int32_t r)
{
    return {AnswerInput::Row, r};
}
const AnswerInput up{AnswerInput::Up}, down{AnswerInput::Down}, choose{AnswerInput::Choose};
// Slightly more than the settling time, so that rounding in the clock's sums can't leave the timer
// just short of due.
constexpr double kSettle = InputArbiter::kSettleSeconds + 1e-6;

struct RoundCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    std::size_t players;
    std::vector<Step> steps;
    // The complete list of host calls in order. A buzz or press that must be ignored is checked by
    // the absence of an entry for it.
    std::vector<std::string> log;
    std::vector<std::int32_t> scores;
    std::vector<std::int32_t> wrong; // answeredIncorrectly by player
};

// Each case gets a new fixture and so starts at 500 seconds, which scripts with explicit buzz
// times count on. The clock is declared before the scope that installs it, and so outlives it.
class PartyRoundTest : public ::testing::TestWithParam<RoundCase>
{
protected:
    platform::VirtualClock m_clock{500.0};
    platform::ScopedClock m_scoped{m_clock};
};

// Brings the course and the round to open answers in step, then plays the script and compares log
// and scores at the end. Only a Wait moves the time, so settling and answer timers run out inside
// advance().
TEST_P(PartyRoundTest, PlaysTheScript)
{
    const RoundCase &c = GetParam();
    const OneTrack one;
    QuizCourse course;
    QStringList names;
    for (std::size_t p = 0; p < c.players; ++p)
        names << QString::number(p);
    course.begin(1, names);
    InputArbiter arbiter;
    RecordingHost host;
    PartyRound round(course, arbiter, host);
    host.round = &round;
    host.course = &course;

    // Five titles to match the host's rowCount(), with the right one at index kCorrectRow.
    course.setUp(one.track, 0, {u"A"_s, u"B"_s, u"Song"_s, u"D"_s, u"E"_s}, kCorrectRow);
    round.questionSetUp();
    course.openAnswers(m_clock.now());
    round.answersOpened();
    for (const Step &step : c.steps) {
        if (const auto *buzz = std::get_if<Buzz>(&step))
            arbiter.buzz(buzz->player, {buzz->seconds < 0 ? m_clock.now() : buzz->seconds,
                                        buzz->source, buzz->stamp});
        else if (const auto *press = std::get_if<Press>(&step))
            arbiter.answer(press->player, press->input);
        else if (const auto *wait = std::get_if<Wait>(&step))
            m_clock.advance(wait->seconds);
        else if (const auto *points = std::get_if<Points>(&step))
            host.points = points->left;
        else if (const auto *pause = std::get_if<Pause>(&step))
            round.setPaused(pause->paused);
    }
    EXPECT_EQ(host.log, c.log);
    std::vector<std::int32_t> scores, wrong;
    for (const QuizPlayer &player : course.players()) {
        scores.push_back(player.score);
        wrong.push_back(player.answeredIncorrectly);
    }
    EXPECT_EQ(scores, c.scores);
    EXPECT_EQ(wrong, c.wrong);
}

// In the rebound case 7 points are left at the first miss, which costs 4. Player 0 is then locked
// out, and player 1 misses with 6 left for 3, giving -4 and -3. The arrows start at row 0: up
// wraps to 4, then 3, 4, 3 and 2, while the press of player 0 is ignored. In the five seconds case
// the arrow pressed a millisecond before the end doesn't restart the time, so the next two
// milliseconds bring the miss, and the right answer after it comes too late.
INSTANTIATE_TEST_SUITE_P(
    Rules, PartyRoundTest,
    ::testing::Values(
        RoundCase{"FirstBuzzWinsAndLocksTheOthersOut",
                  3,
                  {Buzz{1, 100}, Buzz{0, 101}, Wait{kSettle}, Buzz{2, 300}, Press{0, row(2)},
                   Press{2, row(2)}, Wait{kSettle}, Press{1, row(2)}},
                  {"hold 1", "highlight 1 0", "highlight 1 2", "judge 0 2"},
                  {0, 10, 0},
                  {0, 0, 0}},
        RoundCase{"TheEarlierStampWinsWhateverArrivedFirst",
                  2,
                  {Buzz{1, 105}, Buzz{0, 100}, Wait{kSettle}, Press{0, row(2)}},
                  {"hold 0", "highlight 0 0", "highlight 0 2", "judge 0 2"},
                  {10, 0},
                  {0, 0}},
        RoundCase{"SourcesAreComparedOnTheClock",
                  2,
                  {Buzz{0, 7, 0, 1000.010}, Buzz{1, 3, 1, 1000.005}, Wait{kSettle}},
                  {"hold 1", "highlight 1 0"},
                  {0, 0},
                  {0, 0}},
        RoundCase{"ALateSourceOutsideTheSettlingLoses",
                  2,
                  {Buzz{0, 7, 0, 500.0}, Wait{kSettle}, Buzz{1, 3, 1, 499.9}, Wait{kSettle}},
                  {"hold 0", "highlight 0 0"},
                  {0, 0},
                  {0, 0}},
        RoundCase{"BuzzesOfOneStampCountForNobodyAndMayComeAgain",
                  3,
                  {Buzz{0, 100}, Buzz{1, 100}, Wait{kSettle}, Buzz{1, 150}, Wait{kSettle}},
                  {"hold 1", "highlight 1 0"},
                  {0, 0, 0},
                  {0, 0, 0}},
        RoundCase{"ATieAheadOfALaterBuzzVoidsTheWholeSettling",
                  3,
                  {Buzz{0, 100}, Buzz{1, 100}, Buzz{2, 101}, Wait{kSettle}},
                  {},
                  {0, 0, 0},
                  {0, 0, 0}},
        RoundCase{"AWrongAnswerCostsHalfRoundedUpAndTheOthersMayRebound",
                  2,
                  {Points{7}, Buzz{0, 1}, Wait{kSettle}, Press{0, row(4)}, Points{6}, Buzz{0, 2},
                   Wait{kSettle}, Buzz{1, 3}, Wait{kSettle}, Press{1, choose}},
                  {"hold 0", "highlight 0 0", "highlight 0 4", "miss 0 4 -4", "resume", "hold 1",
                   "highlight 1 0", "highlight 1 0", "miss 1 0 -3", "judge 2 -1"},
                  {-4, -3},
                  {1, 1}},
        RoundCase{"TheArrowsRoundTheEndsAndReturnChooses",
                  2,
                  {Buzz{1, 1}, Wait{kSettle}, Press{1, up}, Press{1, up}, Press{1, down},
                   Press{0, down}, Press{1, up}, Press{1, up}, Press{1, choose}},
                  {"hold 1", "highlight 1 0", "highlight 1 4", "highlight 1 3", "highlight 1 4",
                   "highlight 1 3", "highlight 1 2", "highlight 1 2", "judge 0 2"},
                  {0, 10},
                  {0, 0}},
        RoundCase{"FiveSecondsWithoutAnAnswerAreAMiss",
                  2,
                  {Buzz{0, 1}, Wait{kSettle}, Wait{PartyRound::kAnswerSeconds - 1e-3},
                   Press{0, down}, Wait{2e-3}, Press{0, row(2)}},
                  {"hold 0", "highlight 0 0", "highlight 0 1", "miss 0 -1 -5", "resume"},
                  {-5, 0},
                  {1, 0}},
        RoundCase{"EverybodyOutIsATimeOut",
                  2,
                  {Points{1}, Buzz{0, 1}, Wait{kSettle}, Press{0, row(0)}, Buzz{1, 2},
                   Wait{kSettle}, Press{1, row(1)}, Buzz{0, 3}, Wait{kSettle}},
                  {"hold 0", "highlight 0 0", "highlight 0 0", "miss 0 0 -1", "resume", "hold 1",
                   "highlight 1 0", "highlight 1 1", "miss 1 1 -1", "judge 2 -1"},
                  {-1, -1},
                  {1, 1}},
        RoundCase{"ADigitOfNoRowDoesNothing",
                  2,
                  {Buzz{0, 1}, Wait{kSettle}, Press{0, row(5)}, Press{0, row(-1)}},
                  {"hold 0", "highlight 0 0"},
                  {0, 0},
                  {0, 0}},
        RoundCase{"APauseForgetsUndecidedBuzzesAndIgnoresInput",
                  2,
                  {Buzz{0, 1}, Pause{true}, Wait{kSettle}, Buzz{1, 2}, Wait{kSettle}, Pause{false},
                   Buzz{1, 3}, Wait{kSettle}, Pause{true}, Press{1, row(2)}, Pause{false},
                   Press{1, row(2)}},
                  {"hold 1", "highlight 1 0", "highlight 1 2", "judge 0 2"},
                  {0, 10},
                  {0, 0}},
        RoundCase{"AfterTheJudgementNothingCounts",
                  2,
                  {Buzz{0, 1}, Wait{kSettle}, Press{0, row(2)}, Buzz{1, 2}, Wait{kSettle},
                   Press{1, row(1)}},
                  {"hold 0", "highlight 0 0", "highlight 0 2", "judge 0 2"},
                  {10, 0},
                  {0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PartyRoundPenalty, HalfOfThePointsLeftRoundedUp)
{
    // Odd values show the rounding: 7 gives 4, and 1 still costs 1. A negative rest gives 0, so a
    // miss can't add points.
    const std::pair<int, int> cases[] = {{10, 5}, {7, 4}, {1, 1}, {0, 0}, {-3, 0}, {1000, 500}};
    for (const auto &[left, penalty] : cases)
        EXPECT_EQ(PartyRound::penaltyFor(left), penalty) << left;
}

// Drives the arbiter without a round, with its own buzzWon callback, to check the gate before
// open() and the reset by beginQuestion().
TEST(PartyRoundArbiter, BuzzersWaitForTheAnswersToOpen)
{
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    InputArbiter arbiter;
    std::vector<std::size_t> won;
    arbiter.buzzWon = [&](std::size_t player) { won.push_back(player); };
    arbiter.beginQuestion(2);
    arbiter.buzz(0, {0, 0, 1});
    // The empty list proves something only because this wait is longer than the settling time; a
    // shorter one would pass even if the early buzz had been taken.
    clock.advance(1.0);
    EXPECT_TRUE(won.empty());
    arbiter.open();
    arbiter.buzz(5, {0, 0, 2}); // no such player
    arbiter.buzz(1, {0, 0, 3});
    EXPECT_TRUE(arbiter.isSettling());
    // A new question forgets a settling under way.
    arbiter.beginQuestion(2);
    // Had the settling of player 1 survived the new question, its timer would run out here and
    // report a winner.
    clock.advance(1.0);
    EXPECT_TRUE(won.empty());
    // The buzz itself must be forgotten too, or player 1 would enter the new question as having
    // already buzzed.
    EXPECT_FALSE(arbiter.hasBuzzed(1));
}

} // namespace
