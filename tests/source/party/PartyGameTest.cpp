// Party games through the real main interface on a virtual clock with
// silent movies: buzzers on the keyboard (key events with their timestamps)
// and on scripted gamepads, the question cycle held and resumed by buzzes,
// the pause in every phase of a party question, End Game, the ranking and
// the party hall of fame, and a whole party played from the lobby.
#include "Source/party/PartyGame.h"
#include "Source/AppController.h"
#include "Source/interface/GameSelector.h"
#include "Source/interface/MainInterface.h"
#include "Source/party/GamepadBuzzers.h"
#include "Source/party/KeyboardBuzzers.h"
#include "Source/party/PartyLobby.h"
#include "Source/party/PartyRanking.h"
#include "Source/party/PartySounds.h"
#include "Source/party/PartyStrip.h"
#include "Source/quiz/Random.h"
#include "Source/startup/GamePreferences.h"
#include "Source/statistics/GameStatistics.h"
#include "Source/statistics/StatisticsRecorder.h"
#include "Source/statistics/StatisticsStore.h"

#include "tests/support/CountingClock.h"
#include "tests/support/GameTestHome.h"
#include "tests/support/TestLibrary.h"

#include "input/Gamepads.h"
#include "media/Movie.h"
#include "media/SilentBackend.h"
#include "platform/Documents.h"
#include "platform/PanelResponder.h"
#include "platform/Sheets.h"
#include "platform/UserDefaults.h"
#include "platform/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace Qt::StringLiterals;
using platform::UserDefaults;

namespace {

// Gamepads played by the test: what the next poll reports.
class ScriptedPads final : public input::GamepadSource
{
public:
    // Hands over the queued events in the order they were put in and empties the queue, so each
    // event is reported by one poll only.
    std::vector<input::PadEvent> poll() override
    {
        std::vector<input::PadEvent> events(queue.begin(), queue.end());
        queue.clear();
        return events;
    }
    // The pads' own clock. It stands still until a test sets ticks, apart from the virtual clock
    // that drives the timers.
    std::uint32_t now() const override { return ticks; }

    // The pad number names one connection: a pad that comes back gets a new number but the same
    // model and name. The event waits in the queue until the next poll, with -1 in place of a
    // button.
    void plug(int pad, bool in)
    {
        queue.push_back({in ? input::PadEvent::Kind::Added : input::PadEvent::Kind::Removed, pad,
                         "model-x", "Test Pad", -1, ticks});
    }
    // The stamp is passed in so that it can lie before ticks: 5990 at ticks 6000 is a press made
    // 10 ms before it is reported.
    void press(int pad, int button, std::uint32_t stamp)
    {
        queue.push_back(
            {input::PadEvent::Kind::ButtonDown, pad, "model-x", "Test Pad", button, stamp});
    }

    std::deque<input::PadEvent> queue;
    std::uint32_t ticks = 5000;
};

// A touch longer than the arbiter waits, so that rounding in the sum of clock steps cannot leave
// its timer just short of firing.
constexpr double kSettle = InputArbiter::kSettleSeconds + 1e-4;

class PartyGameTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        GameTestHome::installGameDefaults();
        // Fixed seeds make the draw of songs and answers repeat from run to run.
        RandomSeed(4711, 815);
        // Ten points, one a second, fades of a second in ten steps.
        defaults().setInteger(10, GamePreferences::musicSampleTimeKey);
        defaults().setInteger(10, GamePreferences::maxPointsPerQuestionKey);
        defaults().setInteger(10, GamePreferences::musicFadeStepsKey);
        defaults().setObject(1.0, GamePreferences::musicFadeInTimeKey);
        defaults().setObject(1.0, GamePreferences::musicFadeOutTimeKey);
        defaults().setInteger(0, GamePreferences::musicSampleStartTimeKey);
        defaults().setInteger(0, GamePreferences::musicSampleEndTimeKey);
        defaults().setInteger(5, GamePreferences::numberOfQuestionsKey);
        defaults().setInteger(1, GamePreferences::selectedPlaylistIDKey);
    }
    // Destroys the interface while the virtual clock, the silent backend and the temporary home
    // are still in place. The scripted pads go with it, so m_pads must not be used afterwards.
    void TearDown() override { m_interface.reset(); }

    static UserDefaults &defaults() { return UserDefaults::standardUserDefaults(); }

    QString trackPath(int id) const
    {
        return m_home.filePath(u"music/"_s + QString::number(id) + u".m4a"_s);
    }

    // Twelve tracks of every kind, one playlist of them all; the interface
    // on the settings page.
    void launch()
    {
        // The library and its track files are written before the interface is made, so they are on
        // disk when it starts up. Tests call this first: the accessors below dereference
        // m_interface without a check.
        std::vector<testlibrary::Track> tracks;
        for (int i = 1; i <= 12; ++i) {
            const QString n = QString::number(i);
            tracks.push_back({u"Song "_s + n, u"Album "_s + n, u"Artist "_s + n, u"Composer "_s + n,
                              1980 + i, 200000, QUrl::fromLocalFile(trackPath(i)).toString()});
            testlibrary::writeFile(trackPath(i));
        }
        testlibrary::writeFile(
            m_home.filePath(u"Music/iTunes/iTunes Music Library.xml"_s),
            testlibrary::libraryXml(tracks, {{u"Everything"_s, 1, true}}).toUtf8());
        m_interface = std::make_unique<MainInterface>();
        controller().applicationDidFinishLaunching(nullptr);
        // Lets the timers of the start-up run out on the virtual clock before the page is checked.
        m_clock.advance(5.0);
        ASSERT_EQ(page(), u"GameSettings"_s);
        auto pads = std::make_unique<ScriptedPads>();
        // The raw pointer is kept because setSource() takes the ownership; it is how tests go on
        // queueing events after the source has been handed over.
        m_pads = pads.get();
        party().gamepads().setSource(std::move(pads));
    }

    AppController &controller() { return m_interface->controller(); }
    QMainWindow &window() { return m_interface->mainWindow(); }
    PartyGame &party() { return *controller().findChild<PartyGame *>(); }
    const QuizCourse &course() { return controller().course(); }
    AppController::PendingTimer pending() { return controller().pendingTimer(); }
    template <typename Widget> Widget *widget(const QString &name)
    {
        // A missing widget is reported by name, but null is still returned. Callers use the result
        // at once, so the message is the clue to the crash that follows.
        auto *found = window().findChild<Widget *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    GameSelector *selector() { return widget<GameSelector>(u"gameSelector"_s); }
    QAbstractButton *pauseButton() { return widget<QAbstractButton>(u"pauseButton"_s); }
    PartyStrip *strip() { return widget<PartyStrip>(u"partyStrip"_s); }
    // Text that is no number reads as 0, which is also what an exhausted countdown would give.
    int counter() { return widget<QLabel>(u"countdownCounter"_s)->text().toInt(); }
    QString page()
    {
        return platform::selectedTabViewItemIdentifier(widget<QStackedWidget>(u"tabView"_s));
    }
    media::MovieView *movieView() { return window().findChild<media::MovieView *>(u"movieView"_s); }
    bool samplePlays() { return movieView()->isPlaying(); }

    // Players with the default keys (Q, P, X, M); `pads` of them, from the
    // first, buzz with A of pads 1, 2, ... instead.
    static std::vector<PartyPlayerSetup> players(int count, int pads = 0)
    {
        // With players(3, 2) the first two get A on pads with the indexes 0 and 1, and the third
        // keeps the default key X.
        std::vector<PartyPlayerSetup> setups;
        for (int i = 0; i < count; ++i) {
            PartyPlayerSetup player = PartySetup::defaultPlayer(i);
            if (i < pads) {
                // The default key is cleared first, so nothing of the keyboard buzzer is left
                // beside the pad's settings.
                player.buzzer = {};
                player.buzzer.kind = Buzzer::Kind::PadButton;
                player.buzzer.padId = u"model-x"_s;
                player.buzzer.padName = u"Test Pad"_s;
                player.buzzer.padIndex = i;
                player.buzzer.button = input::PadEvent::kButtonA;
            }
            setups.push_back(player);
        }
        return setups;
    }
    void startParty(int count = 2, int pads = 0)
    {
        // Pads are queued before the party starts and numbered from 100, so player 1 has pad 100
        // and player 2 pad 101. The tests unplug and press them by these numbers.
        for (int pad = 0; pad < pads; ++pad)
            m_pads->plug(100 + pad, true);
        party().start(players(count, pads));
        ASSERT_EQ(page(), u"Quiz"_s);
        ASSERT_TRUE(party().isPlaying());
    }

    // A key pressed on the quiz page at `stamp` ms of the window system.
    void key(int code, std::uint64_t stamp = 0)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        // Without a stamp of its own each key comes 50 ms after the last such key, the first at
        // 10050, so two of them never tie. An explicit stamp is used as given and does not move
        // m_stamp.
        press.setTimestamp(stamp ? stamp : m_stamp += 50);
        // The event is delivered before this call returns. What a key decides can be checked at
        // once; what waits for the buzzes to settle needs the clock moved.
        QApplication::sendEvent(selector(), &press);
    }
    // Player `p` presses their default key.
    void buzz(int player, std::uint64_t stamp = 0)
    {
        // The order has to match the default players' keys. There are four entries, so a higher
        // player index would read past the end.
        static const int keys[] = {Qt::Key_Q, Qt::Key_P, Qt::Key_X, Qt::Key_M};
        key(keys[player], stamp);
    }
    // A buzz is decided only after this. The countdown runs on during the wait, so the time counts
    // towards the next point until the buzz is decided.
    void settle() { m_clock.advance(kSettle); }
    // The right answer's digit, or another.
    int rightKey() { return Qt::Key_1 + course().correctRow(); }
    // The row after the right one, wrapping round the five answers: with the right answer in row 4
    // this is (4 + 1) % 5 = 0, the key 1. Both keys depend on the current question, so they are
    // asked for just before use.
    int wrongKey() { return Qt::Key_1 + (course().correctRow() + 1) % 5; }

    // Long enough to pass the delay before a question, and short enough to stop within the fade-in
    // that follows; several tests buzz right there.
    void runDelay() { m_clock.advance(2.0); }
    void runFadeIn()
    {
        // Steps of 0.05 s stop shortly after the countdown starts, so a later advance of 2.5 s
        // crosses two whole seconds and takes the counter from 10 to 8. The limit of 100 steps
        // keeps a stuck fade from looping for ever.
        for (int i = 0; i < 100 && pending().kind == SampleTimerKind::FadeIn; ++i)
            m_clock.advance(0.05);
        ASSERT_EQ(pending().kind, SampleTimerKind::Countdown);
    }
    // Through the open question (if any) to the next one's set-up, or the
    // end; in small steps, between which the pads are polled.
    void runToNextQuestion()
    {
        // An open question counts as one more than those already judged. Without that, a call made
        // during the question's own delay would stop at once, since QuestionDelay is also what the
        // loop waits for.
        const std::size_t judged = course().questions().size() + (course().currentTrack() ? 1 : 0);
        // The last question ends with no timer pending, hence None as the second way out. The
        // limit is 2000 steps, or 100 s; reaching it reports nothing here, so callers check the
        // state they expect.
        for (int i = 0; i < 2000 && !(course().questions().size() >= judged &&
                                      (pending().kind == SampleTimerKind::QuestionDelay ||
                                       pending().kind == SampleTimerKind::None));
             ++i)
            m_clock.advance(0.05);
    }
    std::vector<std::int32_t> scores()
    {
        std::vector<std::int32_t> result;
        for (const QuizPlayer &player : course().players())
            result.push_back(player.score);
        return result;
    }
    // The same call pauses and resumes, as a click on the button does, so calls have to come in
    // pairs for a game that is to go on.
    void pause() { controller().pauseGame(pauseButton()); }

    void snapshot(const QString &name)
    {
        // Pictures are taken only when this variable names a folder; an ordinary run returns here
        // and writes nothing.
        const QByteArray folder = qgetenv("TONRIX_SCREENS_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        // Lets waiting layout and paint events run first, so the picture shows the state just
        // reached.
        QApplication::processEvents();
        window().grab().save(QString::fromLocal8Bit(folder) + u'/' + name + u".png"_s);
    }

    GameTestHome m_home;
    CountingClock m_clock;
    // Installs the clock above for the timers, so it has to be declared after m_clock and is
    // destroyed before it.
    platform::ScopedClock m_scopedClock{m_clock};
    platform::PanelResponder m_responder;
    std::uint64_t m_stamp = 10000;
    ScriptedPads *m_pads = nullptr;
    // Every file opens, the tracks as long as the library says, the
    // party's sounds for half a second.
    media::ScopedBackend m_scopedBackend{
        std::make_unique<media::SilentBackend>([](const QString &path) {
            // A path without a file does not open at all, which is why launch() writes something
            // at every track's path.
            if (!QFileInfo::exists(path))
                return std::optional<media::SilentTrack>();
            media::SilentTrack track;
            track.duration =
                path.endsWith(u".wav"_s) ? media::kTimeScale / 2 : 200 * media::kTimeScale;
            return std::optional<media::SilentTrack>(track);
        })};
    // Declared last, so that all it relies on exists before it and outlives it.
    std::unique_ptr<MainInterface> m_interface;
};

// --- One question ---------------------------------------------------------------

TEST_F(PartyGameTest, ABuzzHoldsTheSampleAndItsCountdownWhileThePlayerChooses)
{
    launch();
    startParty();
    EXPECT_EQ(course().players().size(), 2u);
    EXPECT_EQ(course().players()[1].name, u"Player 2"_s);
    EXPECT_TRUE(strip()->isVisibleTo(&window()));
    EXPECT_FALSE(widget<QLabel>(u"scoreField"_s)->isVisibleTo(&window()))
        << "the strip shows the scores";
    EXPECT_FALSE(selector()->highlightShown()) << "no row is anybody's yet";

    // A buzz during the delay must leave nothing behind: the timer pending after settling is still
    // the delay's.
    buzz(0);
    settle();
    EXPECT_EQ(pending().kind, SampleTimerKind::QuestionDelay) << "buzzers wait for the sample";
    runDelay();
    runFadeIn();
    // Three whole seconds of the countdown pass, each costing a point: 10 - 3 = 7. The half second
    // keeps the check away from a tick.
    m_clock.advance(3.5);
    ASSERT_EQ(counter(), 7);
    EXPECT_FALSE(selector()->enabled()) << "the bars take no keys or pointer of their own";

    buzz(1);
    EXPECT_EQ(pending().kind, SampleTimerKind::Countdown) << "decided once the buzzes settle";
    settle();
    EXPECT_EQ(pending().kind, SampleTimerKind::AnswerTime);
    EXPECT_NEAR(pending().interval, PartyRound::kAnswerSeconds, 1e-9);
    EXPECT_FALSE(samplePlays());
    EXPECT_EQ(selector()->chooserColor(), PartySetup::palette()[1]);
    EXPECT_TRUE(selector()->highlightShown());
    EXPECT_EQ(strip()->cardText(1), u"Player 2: 0 points, choosing"_s);
    EXPECT_EQ(party().sounds().playCount(PartySounds::Buzz), 1);

    // Just under the five seconds allowed for an answer. The settling further down still has to
    // fit into the remaining 0.1 s, or the player's time would run out before the right key.
    m_clock.advance(4.9);
    EXPECT_EQ(counter(), 7) << "the countdown stands still";
    key(Qt::Key_Down);
    EXPECT_EQ(selector()->selectedRow(), 1);
    buzz(0);
    settle();
    EXPECT_EQ(party().round().answeringPlayer(), std::optional<std::size_t>(1)) << "locked out";
    key(rightKey());
    // The 7 points are those on the counter when the buzz was decided, although almost five
    // seconds have passed since.
    EXPECT_EQ(scores(), (std::vector<std::int32_t>{0, 7}));
    EXPECT_EQ(course().questions().back().player, 1);
    EXPECT_EQ(pending().kind, SampleTimerKind::FadeOut);
    EXPECT_TRUE(samplePlays()) << "the sample fades out";
    EXPECT_EQ(party().sounds().playCount(PartySounds::Right), 1);
    EXPECT_EQ(m_clock.live(), 2u)
        << "the fade-out and the pads' poll, nothing of the held countdown";
}

TEST_F(PartyGameTest, AMissCostsHalfThePointsLeftAndTheCountdownRunsOnForTheOthers)
{
    launch();
    startParty(3);
    runDelay();
    runFadeIn();
    m_clock.advance(2.5);
    ASSERT_EQ(counter(), 8);
    // Taken before the buzz, so the delay of the next tick can be compared with the time the
    // countdown was really held.
    const double nextTick = pending().fireDate;
    buzz(2);
    settle();
    m_clock.advance(1.0);
    key(wrongKey());
    // Half of the 8 points left are lost, and nothing is taken from the other two.
    EXPECT_EQ(scores(), (std::vector<std::int32_t>{0, 0, -4}));
    EXPECT_EQ(strip()->cardText(2), u"Player 3: -4 points, out"_s);
    EXPECT_EQ(selector()->incorrectAnswerRow(), (course().correctRow() + 1) % 5);
    EXPECT_EQ(party().sounds().playCount(PartySounds::Wrong), 1);
    // The countdown goes on from where it stood, the sample with it.
    EXPECT_EQ(pending().kind, SampleTimerKind::Countdown);
    // Later by the time held, from the buzz's decision to the answer.
    EXPECT_NEAR(pending().fireDate, nextTick + 1.0 + (kSettle - InputArbiter::kSettleSeconds),
                1e-9);
    EXPECT_TRUE(samplePlays());
    // Two more ticks after the resumed countdown at 8 give 6, so neither the second of choosing
    // nor the miss cost a point.
    m_clock.advance(2.0);
    EXPECT_EQ(counter(), 6);

    buzz(2);
    settle();
    EXPECT_EQ(pending().kind, SampleTimerKind::Countdown) << "one buzz per player and question";
    buzz(0);
    settle();
    // The card counts the seconds down; a pause holds them.
    const auto state = [this] {
        return strip()
            ->findChild<QWidget *>(u"partyPlayer1"_s)
            ->findChild<QLabel *>(u"partyPlayerState"_s)
            ->text();
    };
    EXPECT_EQ(state(), u"Choosing… 5"_s);
    // With 3.5 s left the card shows 4, so the seconds are rounded up; after the pause and one
    // more second, 2.5 s show as 3.
    m_clock.advance(1.5);
    EXPECT_EQ(state(), u"Choosing… 4"_s);
    pause();
    m_clock.advance(10.0);
    EXPECT_EQ(state(), u"Choosing… 4"_s);
    pause();
    m_clock.advance(1.0);
    EXPECT_EQ(state(), u"Choosing… 3"_s);
    // Five seconds without an answer are a miss too.
    m_clock.advance(PartyRound::kAnswerSeconds - 2.5 - 0.01);
    // About 4.99 of the five seconds are used up by now, counting only those outside the pause.
    // The 0.02 s below cross the limit.
    EXPECT_EQ(scores()[0], 0);
    m_clock.advance(0.02);
    // The counter stood at 6 when this player buzzed, so the silence costs 3, as a wrong answer
    // would have.
    EXPECT_EQ(scores(), (std::vector<std::int32_t>{-3, 0, -4}));
    EXPECT_EQ(course().players()[0].answeredIncorrectly, 1);
    buzz(1);
    settle();
    key(rightKey());
    EXPECT_EQ(scores(), (std::vector<std::int32_t>{-3, 6, -4}));
    const AskedQuestion &asked = course().questions().back();
    ASSERT_EQ(asked.misses.size(), 2u);
    // Misses are kept in the order they happened. The second is the one without an answer, marked
    // by row -1.
    EXPECT_EQ(asked.misses[1].chosenRow, -1);
}

TEST_F(PartyGameTest, EverybodyOutEndsTheQuestionAsATimeOut)
{
    launch();
    startParty(2);
    runDelay();
    buzz(0);
    settle();
    EXPECT_EQ(pending().kind, SampleTimerKind::AnswerTime) << "a buzz in the fade-in holds it";
    key(wrongKey());
    // The wrong answer gives the fade-in back instead of skipping to the countdown, so the next
    // buzz still plays for the full 10 points and each miss costs 5.
    EXPECT_EQ(pending().kind, SampleTimerKind::FadeIn);
    buzz(1);
    settle();
    key(wrongKey());
    EXPECT_EQ(scores(), (std::vector<std::int32_t>{-5, -5}));
    const AskedQuestion &asked = course().questions().back();
    EXPECT_EQ(asked.result, 2);
    // The right row is shown although nobody found it.
    EXPECT_EQ(selector()->correctAnswerRow(), course().questions().back().correctRow);
    EXPECT_EQ(pending().kind, SampleTimerKind::FadeOut);
    EXPECT_EQ(course().players()[0].unansweredQuestions, 0) << "they answered, wrongly";
}

TEST_F(PartyGameTest, KeysOfOneTimestampCountForNobodyAndTheQuestionGoesOn)
{
    launch();
    startParty(3);
    runDelay();
    runFadeIn();
    // Equal explicit stamps make a tie that delivery order must not break: the buzz handed over
    // first gains nothing by it.
    buzz(0, 90000);
    buzz(2, 90000);
    settle();
    EXPECT_EQ(pending().kind, SampleTimerKind::Countdown);
    EXPECT_FALSE(party().round().answeringPlayer());
    // Delivered the other way round, the earlier stamp still wins.
    buzz(1, 90300);
    buzz(2, 90200);
    settle();
    // This player was one of the two in the tie, so a tie does not use up a player's one buzz for
    // the question.
    EXPECT_EQ(party().round().answeringPlayer(), std::optional<std::size_t>(2));
}

TEST_F(PartyGameTest, TheCountdownRunningOutIsATimeOutForAllWhoSaidNothing)
{
    launch();
    startParty(2);
    runDelay();
    runFadeIn();
    buzz(1);
    settle();
    key(wrongKey());
    // Longer than the whole countdown, so it surely runs out with player 1 still silent and player
    // 2 already out.
    m_clock.advance(10.0);
    EXPECT_EQ(course().questions().size(), 1u);
    EXPECT_EQ(course().questions().back().result, 2);
    EXPECT_EQ(course().players()[0].unansweredQuestions, 1);
    EXPECT_EQ(course().players()[1].unansweredQuestions, 0);
    buzz(0);
    settle();
    EXPECT_FALSE(party().round().answeringPlayer()) << "closed with the judgement";
}

// --- Pause ---------------------------------------------------------------------

// A phase of a party question, reached from its set-up.
struct PausePhase
{
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits. The test recognises the phase "Settling" by it.
    const char *name;
    // Gets the fixture after launch() and startParty(2), and has to stop with the timer named
    // below pending. It works from outside the class, which is why the fixture's members are
    // public.
    std::function<void(PartyGameTest &)> reach;
    SampleTimerKind pending;
};

class PartyPauseTest : public PartyGameTest, public ::testing::WithParamInterface<PausePhase>
{
};

TEST_P(PartyPauseTest, NothingMovesWhilePausedAndAllGoesOnAfter)
{
    const PausePhase &phase = GetParam();
    launch();
    startParty(2);
    phase.reach(*this);
    ASSERT_EQ(pending().kind, phase.pending);
    // The time still to wait is what a pause must preserve, not the fire date, which moves on by
    // the length of the pause.
    const double left = pending().fireDate - m_clock.now();
    const std::vector<std::int32_t> before = scores();
    const std::size_t asked = course().questions().size();
    const auto answering = party().round().answeringPlayer();
    const bool settling = std::string(phase.name) == "Settling";
    const int points = counter();
    const bool playing = samplePlays();

    pause();
    // A minute is longer than any wait in a question, so a timer still running would fire and
    // show. The buzz and the digit after it must be dropped, not kept for later.
    m_clock.advance(60.0);
    buzz(1);
    key(Qt::Key_1);
    m_clock.advance(1.0);
    // A paused timer is still the pending one, but its date is moved out of reach.
    EXPECT_EQ(pending().fireDate, platform::Timer::distantFuture());
    EXPECT_EQ(scores(), before);
    EXPECT_EQ(course().questions().size(), asked);
    EXPECT_EQ(counter(), points);
    EXPECT_FALSE(samplePlays());
    EXPECT_EQ(party().round().answeringPlayer(), answering);

    pause();
    EXPECT_EQ(pending().kind, phase.pending);
    EXPECT_NEAR(pending().fireDate - m_clock.now(), left, 1e-9);
    // Not simply true: during a player's answer time the sample was silent before the pause and
    // has to stay so after it.
    EXPECT_EQ(samplePlays(), playing);
    if (settling) {
        // The buzz the pause caught undecided counts for nobody.
        settle();
        EXPECT_FALSE(party().round().answeringPlayer());
    }
    // The question ends, whatever it waited for, and the next one comes
    // with nothing left of this one.
    runToNextQuestion();
    EXPECT_EQ(course().questions().size(), 1u);
    EXPECT_EQ(pending().kind, SampleTimerKind::QuestionDelay);
    EXPECT_EQ(m_clock.live(), 2u) << "the next question's delay and the pads' poll";
}

// Each entry ends partway through its phase, so there is time left to preserve. Two expect
// Countdown besides the plain one: an undecided buzz leaves it running, and a miss brings it back.
const PausePhase kPausePhases[] = {
    {"QuestionDelay", [](PartyGameTest &) {}, SampleTimerKind::QuestionDelay},
    {"FadeIn",
     [](PartyGameTest &t) {
         t.runDelay();
         t.m_clock.advance(0.25);
     },
     SampleTimerKind::FadeIn},
    {"Countdown",
     [](PartyGameTest &t) {
         t.runDelay();
         t.runFadeIn();
         t.m_clock.advance(2.5);
     },
     SampleTimerKind::Countdown},
    {"Settling",
     [](PartyGameTest &t) {
         t.runDelay();
         t.runFadeIn();
         // No settling here: the buzz is still undecided when the pause comes, and the countdown
         // is still the pending timer.
         t.buzz(0);
     },
     SampleTimerKind::Countdown},
    {"AnswerTime",
     [](PartyGameTest &t) {
         t.runDelay();
         t.runFadeIn();
         t.buzz(0);
         t.settle();
         t.m_clock.advance(2.0);
     },
     SampleTimerKind::AnswerTime},
    {"AnswerTimeInTheFadeIn",
     [](PartyGameTest &t) {
         t.runDelay();
         t.buzz(1);
         t.settle();
     },
     SampleTimerKind::AnswerTime},
    {"Rebound",
     [](PartyGameTest &t) {
         t.runDelay();
         t.runFadeIn();
         t.buzz(0);
         t.settle();
         t.key(t.wrongKey());
         t.m_clock.advance(1.5);
     },
     SampleTimerKind::Countdown},
    {"FadeOut",
     [](PartyGameTest &t) {
         t.runDelay();
         t.runFadeIn();
         t.buzz(0);
         t.settle();
         t.key(t.rightKey());
         t.m_clock.advance(0.25);
     },
     SampleTimerKind::FadeOut},
    {"NextQuestion",
     [](PartyGameTest &t) {
         t.runDelay();
         t.runFadeIn();
         t.m_clock.advance(10.0);
         // Countdown and fade-out are both passed in order to stop in the short wait after them.
         // The step is small so that this wait is not jumped over.
         while (t.pending().kind == SampleTimerKind::FadeOut)
             t.m_clock.advance(0.05);
     },
     SampleTimerKind::NextQuestion},
};

INSTANTIATE_TEST_SUITE_P(EveryPhase, PartyPauseTest, ::testing::ValuesIn(kPausePhases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- The end ------------------------------------------------------------------

TEST_F(PartyGameTest, EndGameShowsTheRankingSoFarAndEntersNothing)
{
    launch();
    startParty(2);
    runDelay();
    buzz(1);
    settle();
    key(rightKey());
    runToNextQuestion();
    runDelay();
    // The second question is left held by a buzz and paused as well, so End Game has two states to
    // clear at once.
    buzz(0);
    settle();
    pause();
    controller().endGame(nullptr);
    EXPECT_EQ(page(), u"PartyRanking"_s);
    EXPECT_FALSE(party().isPlaying());
    // The pads' poll has stopped too; during play it counts as one of the live timers.
    EXPECT_EQ(m_clock.live(), 0u) << "nothing of the party waits";
    EXPECT_TRUE(defaults()
                    .objectForKey(PartyGame::partyHallOfFameKey)
                    .toMap()
                    .value(u"1-5"_s)
                    .toList()
                    .isEmpty());
    EXPECT_EQ(widget<QLabel>(u"partyWinner"_s)->text(), u"Player 2 wins!"_s);
    EXPECT_TRUE(window().findChild<QAction *>(u"actionNewPartyGame"_s)->isEnabled());

    // A new party, ended paused before: nothing of that pause is left.
    widget<QPushButton>(u"partyAgainButton"_s)->click();
    widget<QPushButton>(u"partyStartButton"_s)->click();
    ASSERT_EQ(page(), u"Quiz"_s);
    runDelay();
    // A pause carried over from the last party would swallow this buzz.
    buzz(0);
    settle();
    EXPECT_EQ(party().round().answeringPlayer(), std::optional<std::size_t>(0));
    controller().endGame(nullptr);

    // The solo game after a party is the solo game: one player, and the
    // keys are the answer selector's again.
    controller().setupQuiz(nullptr);
    controller().startQuiz(nullptr);
    EXPECT_EQ(course().players().size(), 1u);
    EXPECT_TRUE(strip()->isHidden());
    EXPECT_TRUE(widget<QLabel>(u"scoreField"_s)->isVisibleTo(&window()));
    runDelay();
    EXPECT_TRUE(selector()->enabled());
    // No buzz comes before this digit: in a solo game the keys answer directly.
    key(rightKey());
    EXPECT_EQ(course().soloPlayer().answeredCorrectly, 1);
}

TEST(PartySoundsFiles, TheCuesAreShortWavFilesTheMediaLayerReads)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const PartySounds::Cue cue : {PartySounds::Buzz, PartySounds::Right, PartySounds::Wrong}) {
        const std::vector<float> samples = PartySounds::samples(cue);
        ASSERT_FALSE(samples.empty());
        const double seconds = double(samples.size()) / PartySounds::kRate;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 0.6) << "a cue must not cover the music";
        // No click where it starts and ends, no clipping between.
        EXPECT_LT(std::abs(samples.front()), 0.01f);
        EXPECT_LT(std::abs(samples.back()), 0.01f);
        // Compares by size without the sign but returns the sample itself, which may be negative;
        // hence the abs in the checks below.
        const float loudest =
            *std::max_element(samples.begin(), samples.end(),
                              [](float a, float b) { return std::abs(a) < std::abs(b); });
        EXPECT_LT(std::abs(loudest), 0.9f);
        EXPECT_GT(std::abs(loudest), 0.1f);
        const QString path = folder.filePath(QString::number(int(cue)) + u".wav"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PartySounds::wavFile(samples));
        // Closed before it is probed, so that all bytes are in the file when the media layer reads
        // it.
        file.close();
        const std::optional<media::SilentTrack> read = media::SilentBackend::probe(path);
        ASSERT_TRUE(read) << "cue " << int(cue);
        EXPECT_NEAR(double(read->duration) / media::kTimeScale, seconds, 0.01);
        EXPECT_EQ(read->channels, 1);
        EXPECT_EQ(read->sampleRate, PartySounds::kRate);
    }
}

TEST(PartyStandings, EqualScoresShareAPlace)
{
    struct Case
    {
        std::vector<std::int32_t> scores;
        // Expected in order of place, with equal scores in player order. For 7, 9, 9, -2 players 1
        // and 2 share place 1 and player 0 gets place 3, since a shared place uses up the one
        // after it.
        std::vector<std::pair<std::size_t, int>> standings; // player, place
    };
    const Case cases[] = {
        {{10, 30, 20}, {{1, 1}, {2, 2}, {0, 3}}},
        {{5, 5}, {{0, 1}, {1, 1}}},
        {{7, 9, 9, -2}, {{1, 1}, {2, 1}, {0, 3}, {3, 4}}},
        {{0, -3, 0, 4}, {{3, 1}, {0, 2}, {2, 2}, {1, 4}}},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<std::size_t, int>> got;
        for (const PartyRanking::Standing &standing : PartyRanking::standings(c.scores))
            got.emplace_back(standing.player, standing.place);
        EXPECT_EQ(got, c.standings);
    }
}

// --- Gamepads -----------------------------------------------------------------

TEST_F(PartyGameTest, PadsBuzzAndTheirOwnDPadAndAChoose)
{
    launch();
    startParty(3, 2); // players 1 and 2 on pads, player 3 on the keyboard (X)
    runDelay();
    runFadeIn();
    m_clock.advance(1.5);
    // Pad 2 pressed first, told later than the key of player 3.
    m_pads->ticks = 6000;
    // Queued before the key but seen only at the poll after it. The pad must still win by its
    // stamp, 10 ms before the pads' present time.
    m_pads->press(101, input::PadEvent::kButtonA, 5990);
    buzz(2);
    m_clock.advance(0.01); // a poll
    settle();
    ASSERT_EQ(party().round().answeringPlayer(), std::optional<std::size_t>(1));
    m_pads->ticks = 6100;
    key(Qt::Key_Down);                                    // not theirs
    m_pads->press(100, input::PadEvent::kDPadDown, 6090); // another pad's
    m_pads->press(101, input::PadEvent::kDPadDown, 6091);
    m_pads->press(101, input::PadEvent::kDPadDown, 6092);
    m_clock.advance(0.01);
    // Four presses of Down were sent and two count: the key and the other pad belong to players
    // who are not choosing.
    EXPECT_EQ(selector()->selectedRow(), 2);
    // Presses of Down still needed from row 2, wrapping past the last row: for row 1 it is (1 - 2
    // + 5) % 5 = 4, through rows 3, 4 and 0.
    const int moves = (course().correctRow() - 2 + 5) % 5;
    for (int i = 0; i < moves; ++i)
        m_pads->press(101, input::PadEvent::kDPadDown, 6093 + std::uint32_t(i));
    m_pads->press(101, input::PadEvent::kButtonA, 6100);
    m_clock.advance(0.01);
    EXPECT_EQ(course().questions().size(), 1u);
    EXPECT_EQ(course().questions().back().player, 1);
    // One tick had passed before the buzz, so the answer is worth 10 - 1 = 9.
    EXPECT_EQ(scores()[1], 9);
}

TEST_F(PartyGameTest, AnUnpluggedPadPausesTheGameAndSaysWhoseBuzzerWasLost)
{
    launch();
    startParty(2, 1);
    runDelay();
    runFadeIn();
    bool pausedMeanwhile = false;
    QString card;
    // Runs while the alert is up and before it is answered. The pause and the card's text have to
    // be caught here, because both are undone by the time the clock calls below return.
    m_responder.setBeforeSheet([&](QWidget *) {
        pausedMeanwhile = platform::tag(pauseButton()) == 1;
        card = strip()->cardText(0);
    });
    m_pads->plug(100, false);
    m_clock.advance(0.01);
    m_clock.advance(0.01); // the alert comes from the event loop
    std::vector<platform::PanelRecord> alerts =
        shownPanels(m_responder, platform::PanelRecord::Kind::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, u"Player 1’s buzzer was lost."_s);
    EXPECT_TRUE(alerts[0].message.contains(u"Test Pad"_s)) << alerts[0].message.toStdString();
    EXPECT_EQ(alerts[0].buttons, QStringList{u"Go On Without It"_s});
    EXPECT_TRUE(pausedMeanwhile);
    EXPECT_EQ(card, u"Player 1: 0 points, buzzer lost"_s);
    // Gone on without it: the game runs, and the pad's return is welcome
    // but asks nothing.
    EXPECT_EQ(platform::tag(pauseButton()), 0);
    EXPECT_EQ(strip()->cardText(0), u"Player 1: 0 points"_s);
    // The pad returns under another number. Its model and index still match player 1's buzzer, so
    // the press that follows counts as theirs.
    m_pads->plug(102, true);
    m_clock.advance(0.01);
    m_pads->press(102, input::PadEvent::kButtonA, m_pads->ticks);
    m_clock.advance(0.01);
    settle();
    EXPECT_EQ(party().round().answeringPlayer(), std::optional<std::size_t>(0));
    // Still the one alert from the loss; the return of the pad added none.
    EXPECT_EQ(shownPanels(m_responder, platform::PanelRecord::Kind::Alert).size(), 1u);
}

TEST_F(PartyGameTest, APadPluggedInAgainEndsTheAlertAndTheGameGoesOn)
{
    launch();
    startParty(2, 1);
    runDelay();
    // Stays -1 if no alert appears at all, so the check for 0 tells an alert that ended from one
    // that was never shown.
    int codeSeen = -1;
    m_responder.setBeforeSheet([&](QWidget *sheet) {
        // Back while the alert waits.
        m_pads->plug(103, true);
        // Polled by hand, because the virtual clock does not move on while this callback runs.
        party().gamepads().poll();
        codeSeen = platform::isSheetActive(sheet) ? 1 : 0;
    });
    m_pads->plug(100, false);
    m_clock.advance(0.01);
    m_clock.advance(0.01);
    EXPECT_EQ(codeSeen, 0) << "the alert ended when the pad came back";
    EXPECT_EQ(platform::tag(pauseButton()), 0);
    EXPECT_EQ(strip()->cardText(0), u"Player 1: 0 points"_s);
    m_pads->press(103, input::PadEvent::kButtonA, m_pads->ticks);
    m_clock.advance(0.01);
    settle();
    EXPECT_EQ(party().round().answeringPlayer(), std::optional<std::size_t>(0));
}

// --- A whole party --------------------------------------------------------------

TEST_F(PartyGameTest, AWholePartyByKeysFromTheLobbyToTheRankingAndTheHallOfFame)
{
    // Ten here, so that choosing five in the lobby is a change the settings page can be seen to
    // follow.
    defaults().setInteger(10, GamePreferences::numberOfQuestionsKey);
    launch();
    window().resize(960, 640);
    m_pads->plug(100, true);
    window().findChild<QAction *>(u"actionNewPartyGame"_s)->trigger();
    ASSERT_EQ(page(), u"PartyLobby"_s);
    auto *lobby = widget<PartyLobby>(u"PartyLobby"_s);
    EXPECT_EQ(widget<QComboBox>(u"partyPlaylistPopup"_s)->currentText(),
              u"Everything (12 songs)"_s);
    auto *questionCount = widget<QComboBox>(u"partyNumberOfQuestions"_s);
    EXPECT_EQ(questionCount->currentText(), u"10"_s);
    // Chosen here, chosen for the settings page too.
    questionCount->setCurrentIndex(0);
    // Setting the index in code does not emit activated(), which Qt sends only for a user's
    // choice, so the test emits it itself.
    emit questionCount->activated(0);
    EXPECT_EQ(GamePreferences::numberOfQuestions(), 5);
    EXPECT_EQ(widget<QComboBox>(u"numberOfQuestions"_s)->currentIndex(), 0);
    EXPECT_EQ(widget<QPushButton>(u"partyBuzzerButton1"_s)->text(), u"Key Q"_s);

    // Names typed, buzzers bound by pressing them: a key the other player
    // has is refused, an answer key too, and a pad's button is taken.
    auto *name1 = widget<QLineEdit>(u"partyNameField1"_s);
    // Selecting the default name first makes the typed one replace it instead of being added to
    // it.
    name1->selectAll();
    QTest::keyClicks(name1, u"Ann"_s);
    auto *name2 = widget<QLineEdit>(u"partyNameField2"_s);
    name2->selectAll();
    QTest::keyClicks(name2, u"Bo"_s);
    widget<QPushButton>(u"partyBuzzerButton1"_s)->click();
    EXPECT_EQ(widget<QPushButton>(u"partyBuzzerButton1"_s)->text(), u"Press your buzzer…"_s);
    EXPECT_FALSE(widget<QPushButton>(u"partyStartButton"_s)->isEnabled());
    snapshot(u"14-party-lobby"_s);
    QTest::keyClick(lobby, Qt::Key_P);
    // bindingPlayer() is the index of the player whose buzzer is awaited, and -1 when none is. A
    // refused key therefore leaves it at 0, ready for another try.
    EXPECT_EQ(lobby->bindingPlayer(), 0) << "P is Bo's";
    QTest::keyClick(lobby, Qt::Key_3);
    EXPECT_EQ(lobby->bindingPlayer(), 0) << "3 answers";
    QTest::keyClick(lobby, Qt::Key_A);
    EXPECT_EQ(lobby->bindingPlayer(), -1);
    EXPECT_EQ(widget<QPushButton>(u"partyBuzzerButton1"_s)->text(), u"Key A"_s);
    widget<QPushButton>(u"partyBuzzerButton2"_s)->click();
    m_pads->press(100, 1, m_pads->ticks); // B
    m_clock.advance(0.01);
    EXPECT_EQ(widget<QPushButton>(u"partyBuzzerButton2"_s)->text(), u"Test Pad: B"_s);
    // Binding again replaces the pad's button with a key, so the party below is played on the
    // keyboard alone.
    widget<QPushButton>(u"partyBuzzerButton2"_s)->click();
    QTest::keyClick(lobby, Qt::Key_L);
    EXPECT_EQ(widget<QPushButton>(u"partyBuzzerButton2"_s)->text(), u"Key L"_s);
    ASSERT_TRUE(widget<QPushButton>(u"partyStartButton"_s)->isEnabled())
        << widget<QLabel>(u"partyLobbyProblem"_s)->text().toStdString();
    widget<QPushButton>(u"partyStartButton"_s)->click();
    ASSERT_EQ(page(), u"Quiz"_s);
    EXPECT_EQ(course().players()[0].name, u"Ann"_s);

    // Ann right at 8 points; Bo wrong, then Ann right on the rebound; both
    // wrong at the last.
    runDelay();
    runFadeIn();
    m_clock.advance(2.5);
    key(Qt::Key_A);
    settle();
    key(rightKey());
    runToNextQuestion();
    runDelay();
    runFadeIn();
    m_clock.advance(1.5);
    key(Qt::Key_L);
    settle();
    snapshot(u"15-party-buzzed"_s);
    // The party's quiz page fits the smallest window as the solo one does:
    // a 1920 x 1080 screen at 200 %, with room for the title bar.
    EXPECT_LE(window().minimumSizeHint().height(), 540 - 40);
    EXPECT_LE(window().minimumSizeHint().width(), 960);
    key(wrongKey());
    m_clock.advance(1.0);
    key(Qt::Key_A);
    settle();
    key(rightKey());
    // Ann has 8 from each question, the second after one more tick took 9 down to 8. Bo missed at
    // 9, and half of that, 4.5, is rounded up to a loss of 5.
    EXPECT_EQ(scores(), (std::vector<std::int32_t>{8 + 8, -5}));
    runToNextQuestion();
    runDelay();
    runFadeIn();
    key(Qt::Key_L);
    settle();
    key(wrongKey());
    key(Qt::Key_A);
    settle();
    key(wrongKey());
    runToNextQuestion();
    // Nobody buzzes in the last two questions, so they time out and leave the scores alone. After
    // the fifth no timer is pending, and that ends the run.
    for (int q = 3; q < 5; ++q) {
        runDelay();
        runToNextQuestion();
    }

    ASSERT_EQ(page(), u"PartyRanking"_s);
    EXPECT_EQ(m_clock.live(), 0u);
    EXPECT_EQ(scores(), (std::vector<std::int32_t>{16 - 5, -5 - 5}));
    EXPECT_EQ(widget<QLabel>(u"partyWinner"_s)->text(), u"Ann wins!"_s);
    auto *standings = widget<QTableWidget>(u"partyStandings"_s);
    ASSERT_EQ(standings->rowCount(), 2);
    // The columns are place, name, score, right answers and wrong ones. Ann's 11 is 16 less the 5
    // lost in the third question.
    const QString rows[2][5] = {{u"1."_s, u"Ann"_s, u"11"_s, u"2"_s, u"1"_s},
                                {u"2."_s, u"Bo"_s, u"-10"_s, u"0"_s, u"2"_s}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(standings->item(row, column)->text(), rows[row][column]) << row << column;
    auto *questions = widget<QTableWidget>(u"partyQuestions"_s);
    ASSERT_EQ(questions->rowCount(), 5);
    EXPECT_EQ(questions->item(1, 2)->text(), u"+8 \u2713"_s);
    // This table writes a loss with the true minus sign U+2212, unlike the plain hyphen in the
    // standings. Row 1 is the second question, and the players' columns begin at 2.
    EXPECT_EQ(questions->item(1, 3)->text(), u"\u22125 \u2717"_s);
    // Bo did not buzz in the first question, so his cell is empty rather than zero.
    EXPECT_EQ(questions->item(0, 3)->text(), QString());

    // The party hall of fame, apart from the solo one, holds Ann (Bo's
    // score is below zero), entered without a name sheet.
    EXPECT_TRUE(shownPanels(m_responder, platform::PanelRecord::Kind::Sheet).empty());
    const QVariantList entries =
        defaults().objectForKey(PartyGame::partyHallOfFameKey).toMap().value(u"1-5"_s).toList();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].toMap().value(u"Name"_s), u"Ann"_s);
    EXPECT_EQ(entries[0].toMap().value(u"Score"_s).toInt(), 11);
    EXPECT_FALSE(defaults().objectForKey(GamePreferences::hallOfFameKey).toMap().contains(u"1-5"_s))
        << "the solo table is not touched";
    auto *fame = widget<QListWidget>(u"partyHallOfFame"_s);
    ASSERT_EQ(fame->count(), 1);
    EXPECT_EQ(fame->item(0)->text(), u"1. Ann \u2014 11"_s);

    // The statistics remember the party with both players.
    controller().findChild<GameStatistics *>()->recorder().waitForWrites();
    // Opened as a second, read-only store, after the recorder has finished its writes; without
    // that wait the party might not be stored yet.
    StatisticsStore store(StatisticsStore::standardPath(), StatisticsStore::Access::ReadOnly);
    ASSERT_TRUE(store.open());
    std::vector<QuizRecord> stored;
    ASSERT_TRUE(store.lastQuizzes(1, stored));
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_TRUE(stored[0].isParty());
    EXPECT_EQ(stored[0].players[0].name, u"Ann"_s);
    EXPECT_EQ(stored[0].players[1].score, -10);
    EXPECT_EQ(fame->item(0)->foreground().color(), QColor(0, 130, 0));
    snapshot(u"16-party-ranking"_s);

    // The lobby shows the players and buzzers again.
    widget<QPushButton>(u"partyAgainButton"_s)->click();
    ASSERT_EQ(page(), u"PartyLobby"_s);
    EXPECT_EQ(widget<QLineEdit>(u"partyNameField2"_s)->text(), u"Bo"_s);
    EXPECT_EQ(widget<QPushButton>(u"partyBuzzerButton1"_s)->text(), u"Key A"_s);
    EXPECT_EQ(widget<QPushButton>(u"partyBuzzerButton2"_s)->text(), u"Key L"_s);
}

} // namespace
