// The question cycle driven through the real main interface on a virtual
// clock, with silent movies: quiz start, track choice, question set-up, the
// fades, the countdown, answers and scoring, pause and resume, the end of a
// quiz and the hall of fame, and a monkey that mixes all of them.
#include "Source/AppController.h"
#include "Source/halloffame/HallOfFameController.h"
#include "Source/interface/GameSelector.h"
#include "Source/interface/LEDBar.h"
#include "Source/interface/MainInterface.h"
#include "Source/music/Playlist.h"
#include "Source/quiz/AnswerFolding.h"
#include "Source/quiz/QuestionKinds.h"
#include "Source/quiz/Random.h"
#include "Source/startup/GamePreferences.h"

#include "tests/support/CountingClock.h"
#include "tests/support/GameTestHome.h"
#include "tests/support/TestLibrary.h"

#include "plist/Plist.h"

#include "media/Movie.h"
#include "media/SilentBackend.h"
#include "platform/Documents.h"
#include "platform/PanelResponder.h"
#include "platform/Sheets.h"
#include "platform/UserDefaults.h"
#include "platform/VirtualClock.h"
#include "platform/WholeFileWrite.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using platform::PanelRecord;
using platform::UserDefaults;

namespace {

// Describes one track for writeLibrary. The tests fill it by position in braces, as in {name,
// album, artist, composer, year}, so the order of the fields matters, and a track left at the
// defaults is 200 s long with its file in place. The id is not stored here: a track gets its index
// in the vector plus one.
struct TrackSpec
{
    // A test passes {} for a fact the track lacks; the question-kind tests use this to see which
    // questions can still be asked.
    QString name, album, artist, composer;
    int year = 0;              // 0: none
    qint64 totalTime = 200000; // milliseconds; negative: none
    // Moved: named below a music folder that is gone, its file now in the
    // "iTunes Media" folder beside the library.
    enum Place
    {
        File,
        // The library entry looks exactly like that of File, but writeLibrary puts no file at the
        // location.
        Missing,
        // Gets a web address as its location, and no file is written for it.
        Http,
        Moved
    } place = File;
};

// Fixture that puts a whole game on a temporary home, a virtual clock, a silent media backend and
// a panel responder that answers sheets. A test stores its preferences, calls launch to reach the
// settings page, then startQuiz, and moves time itself through runDelay, runFadeIn, runFadeOut and
// m_clock. Until launch has run m_interface is null, so the helpers that read widgets or the
// controller can't be used before it.
class QuizEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its temporary home.
        ASSERT_TRUE(m_home.isValid());
        // The game's defaults (its hall-of-fame table among them), with the
        // values each test needs stored over them.
        GameTestHome::installGameDefaults();
        // A fixed seed makes the draws repeat from run to run. The tests that expect every kind,
        // row or track to come up within a limited number of questions rest on this.
        RandomSeed(1802, 9373);
        // Ten seconds for ten points gives one countdown step a second, and ten fade steps over 2
        // s give a fade tick every 0.2 s. Most times written out in the tests follow from these
        // two intervals.
        setPreferences(10, 10, 10, 2.0, 2.0);
        // With both values at zero a track of 10 s is long enough to play.
        // UnplayableTracksAreNeverChosen raises both to 25, which lifts the minimum to 60 s.
        defaults().setInteger(0, GamePreferences::musicSampleStartTimeKey);
        defaults().setInteger(0, GamePreferences::musicSampleEndTimeKey);
        defaults().setInteger(5, GamePreferences::numberOfQuestionsKey);
        // Playlist 1 is the master playlist that writeLibrary makes by default. The hall-of-fame
        // lists some tests store under the key "1-5" show up with this playlist and five
        // questions, so changing either default would hide them.
        defaults().setInteger(1, GamePreferences::selectedPlaylistIDKey);
    }

    // The interface goes first, while the clock, the responder and the media backend it was using
    // still exist.
    void TearDown() override { m_interface.reset(); }

    static UserDefaults &defaults() { return UserDefaults::standardUserDefaults(); }

    // The times are in seconds. The countdown interval is sampleTime / maxPoints, so (10, 100)
    // steps every 0.1 s and (20, 10) every 2 s; a fade tick comes every fade time / fadeSteps.
    static void setPreferences(int sampleTime, int maxPoints, int fadeSteps, double fadeIn,
                               double fadeOut)
    {
        defaults().setInteger(sampleTime, GamePreferences::musicSampleTimeKey);
        defaults().setInteger(maxPoints, GamePreferences::maxPointsPerQuestionKey);
        defaults().setInteger(fadeSteps, GamePreferences::musicFadeStepsKey);
        // The fade times go in as doubles because a test may need a fraction, as the monkey does
        // with 0.4 s.
        defaults().setObject(fadeIn, GamePreferences::musicFadeInTimeKey);
        defaults().setObject(fadeOut, GamePreferences::musicFadeOutTimeKey);
    }

    // Tracks 1...count, every kind filled and distinct.
    static std::vector<TrackSpec> fullTracks(int count)
    {
        // Gives "Song 1", "Album 1" and so on, with years from 1981. Five answers must differ, so
        // a test that asks questions needs at least five such tracks; most use twelve.
        // AQuestionIsNeverAskedOfASampleThatCannotSound also reads the id back out of the title,
        // so the form "Song n" has to stay.
        std::vector<TrackSpec> tracks;
        for (int i = 1; i <= count; ++i) {
            const QString n = QString::number(i);
            tracks.push_back(
                {u"Song "_s + n, u"Album "_s + n, u"Artist "_s + n, u"Composer "_s + n, 1980 + i});
        }
        return tracks;
    }

    // The base name is the bare id because the media backend below reads it back with toInt to
    // learn which track a path belongs to. movedTrackPath keeps to the same form.
    QString trackPath(int id) const
    {
        return m_home.filePath(u"music/"_s + QString::number(id) + u".m4a"_s);
    }
    QString libraryPath() const
    {
        return m_home.filePath(u"Music/iTunes/iTunes Music Library.xml"_s);
    }
    // Where the file of a Moved track really lies: the media folder next to the library file, not
    // the path the library states.
    QString movedTrackPath(int id) const
    {
        return QFileInfo(libraryPath()).absolutePath() + u"/iTunes Media/"_s + QString::number(id) +
               u".m4a"_s;
    }

    // Writes the library (by default one master playlist of every track,
    // id 1) and the tracks' files where the default search finds them.
    void writeLibrary(const std::vector<TrackSpec> &tracks,
                      const std::vector<testlibrary::Playlist> &playlists = {
                          {u"Everything"_s, 1, true}})
    {
        // Only the music folder is made here; the files in it, and those beside the library, come
        // from testlibrary::writeFile. Files left by an earlier call are not removed, so a second
        // launch in one test still finds them.
        QDir().mkpath(m_home.filePath(u"music"_s));
        std::vector<testlibrary::Track> entries;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const TrackSpec &t = tracks[i];
            // Ids run from 1 in the order of the vector, so tracks[3] is id 4 with the file 4.m4a.
            const int id = int(i) + 1;
            const QString location =
                t.place == TrackSpec::Http    ? u"http://example.com/%1.m4a"_s.arg(id)
                : t.place == TrackSpec::Moved ? u"file:///Nowhere/Music/%1.m4a"_s.arg(id)
                                              : QUrl::fromLocalFile(trackPath(id)).toString();
            entries.push_back(
                {t.name, t.album, t.artist, t.composer, t.year, t.totalTime, location});
            // Missing and Http tracks get an entry in the library but no file, which is all that
            // sets Missing apart from File.
            if (t.place == TrackSpec::File || t.place == TrackSpec::Moved)
                testlibrary::writeFile(t.place == TrackSpec::File ? trackPath(id)
                                                                  : movedTrackPath(id));
        }
        testlibrary::writeFile(
            libraryPath(),
            testlibrary::libraryXml(entries, playlists, u"file:///Nowhere/Music/"_s).toUtf8());
        // Rebuilt from nothing on each call, since a test may launch twice. The media backend
        // takes a movie's duration from here, and a track without a stated length gets 0.
        m_trackLengths.clear();
        for (std::size_t i = 0; i < tracks.size(); ++i)
            m_trackLengths[int(i) + 1] = tracks[i].totalTime < 0 ? 0 : tracks[i].totalTime;
    }

    // The interface, launched on `tracks`, on the settings page.
    void launch(const std::vector<TrackSpec> &tracks,
                const std::vector<testlibrary::Playlist> &playlists = {{u"Everything"_s, 1, true}})
    {
        // The library has to be on disk before the interface starts. The order below matters as
        // well: build the interface, hold the file check if asked, then let the application finish
        // launching.
        writeLibrary(tracks, playlists);
        m_interface = std::make_unique<MainInterface>();
        // The hold is set before launching ends so that the check cannot judge any file first. A
        // test must therefore set m_holdFileCheck before it calls launch, and release the check
        // itself.
        if (m_holdFileCheck)
            controller().trackFiles().setHeld(true);
        controller().applicationDidFinishLaunching(nullptr);
        // Launching first shows the welcome page; five seconds of virtual time take the game on to
        // the settings page.
        m_clock.advance(5.0);
        // An ASSERT in a helper returns from the helper only. The test is marked as failed but
        // carries on with its next line.
        ASSERT_EQ(page(), u"GameSettings"_s);
    }

    // Waits, on the event loop, for the check of the track files to end.
    void waitForTrackFileCheck()
    {
        // The spy is set up before isFinished is asked, so it is already listening when the wait
        // begins. The wait runs on Qt's event loop in real time, up to 30 s, and takes no step of
        // m_clock.
        QSignalSpy finished(&controller().trackFiles(), &TrackFileCheck::finished);
        if (!controller().trackFiles().isFinished()) {
            ASSERT_TRUE(finished.wait(30000));
        }
    }

    // Refers to the object m_interface owns, so a reference kept from here dies with
    // m_interface.reset() or a second launch.
    MainInterface &interface() { return *m_interface; }
    AppController &controller() { return m_interface->controller(); }
    // The game's course as the controller lets anyone watch it.
    AppController::QuizProgress progress() { return controller().quizProgress(); }
    AppController::PendingTimer pending() { return controller().pendingTimer(); }
    // Looks a child up by object name and type, so it also finds objects that are no widgets, such
    // as a QAction. A name that isn't found is reported here by name, but the null pointer still
    // goes back to the caller.
    template <typename Widget> Widget *widget(const char *name)
    {
        auto *found = m_interface->mainWindow().findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    GameSelector *selector() { return widget<GameSelector>("gameSelector"); }
    QAbstractButton *pauseButton() { return widget<QAbstractButton>("pauseButton"); }
    QString text(const char *label) { return widget<QLabel>(label)->text(); }
    // Reads the label the player sees instead of a value in the controller, so the tests cover the
    // display too. A text that is no number reads as 0.
    int counter() { return text("countdownCounter").toInt(); }
    double bar() { return widget<LEDBar>("countdownBar")->doubleValue(); }
    QString page()
    {
        return platform::selectedTabViewItemIdentifier(widget<QStackedWidget>("tabView"));
    }
    media::MovieView *movieView()
    {
        return m_interface->mainWindow().findChild<media::MovieView *>(u"movieView"_s);
    }
    // Gives -1 while the view has no movie. A loop waiting for full volume then keeps running
    // until the limit in volumesWhile stops it, and the assertion after it fails.
    int volume() { return movieView()->movie() ? movieView()->movie()->volume() : -1; }

    // For quizzes that do reach the quiz page. Tests in which starting ends at once in an alert
    // call the controller directly, because the page check here would fail.
    void startQuiz()
    {
        controller().startQuiz(nullptr);
        ASSERT_EQ(page(), u"Quiz"_s);
    }
    // Presses a row the way the player does: the selector acts only while
    // it is enabled.
    void answer(int row)
    {
        // The key event goes straight to the selector, so the window needs neither to be shown nor
        // to have the focus. sendEvent delivers it before returning, so the outcome can be checked
        // on the next line.
        selector()->setSelectedRow(row);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(selector(), &press);
    }
    void answerCorrectly() { answer(progress().correctAnswerRow); }
    // Takes the row after the correct one, wrapping from row 4 to row 0, so the choice is wrong
    // and still one of the five rows.
    void answerWrongly() { answer((progress().correctAnswerRow + 1) % 5); }
    // The same call pauses and resumes, as the button does: the first call pauses a running game
    // and the next one lets it go on.
    void pause() { controller().pauseGame(pauseButton()); }
    // Plays a whole quiz from the settings page, winning points[q] at
    // question q (0: a wrong answer), up to the hall of fame after the last.
    void playQuiz(const std::vector<int> &points)
    {
        // The list should hold one entry per question of the quiz. Each round goes through the
        // delay, the answer, the fade-out and the last second, after which the next question is
        // set up or the hall of fame appears. A name sheet the score brings up needs its answer
        // queued before this is called.
        startQuiz();
        for (const int wanted : points) {
            runDelay();
            if (wanted == 0) {
                // A wrong answer wins nothing whenever it is given, so it comes at once, without
                // waiting for the fade-in.
                answerWrongly();
            } else {
                runFadeIn();
                // Each step fires the next timer and takes a point off. At 100 points a question,
                // asking for 100 takes no step and asking for 30 takes seventy.
                while (counter() > wanted)
                    m_clock.step();
                ASSERT_EQ(counter(), wanted);
                answerCorrectly();
            }
            runFadeOut();
            m_clock.advance(1.0);
        }
    }

    // Runs ticks while `condition` holds, at most `limit`; answers the
    // volumes seen after each.
    std::vector<int> volumesWhile(const std::function<bool()> &condition, int limit = 400)
    {
        // The volume is read after each step, so the tick that makes the condition false is in the
        // list as well. The limit keeps a quiz that is stuck from looping for ever; the caller
        // then sees a list that is too long or an assertion that fails.
        std::vector<int> volumes;
        while (condition() && limit-- > 0) {
            m_clock.step();
            volumes.push_back(volume());
        }
        return volumes;
    }
    // From a question's set-up to the moment its sample starts.
    void runDelay() { m_clock.advance(2.0); }
    // Until the countdown's timer is pending (the fade-in has ended).
    void runFadeIn()
    {
        // The last step taken is the one that reaches 256 and hands over to the countdown, so on
        // return no time of the countdown has passed.
        volumesWhile([this] { return volume() < 256; });
        ASSERT_EQ(volume(), 256);
    }
    // Until the movie has stopped at the end of the fade-out.
    std::vector<int> runFadeOut()
    {
        // The last entry belongs to the tick that stops the movie and repeats the volume before
        // it, because that tick sets none.
        return volumesWhile([this] { return movieView()->isPlaying(); });
    }

    // Saves the main window as the player sees it once the event loop has
    // laid out what changed.
    void snapshot(const QString &name)
    {
        // The pictures go to the screens folder of the build directory. No test reads them back,
        // so a change in how a page looks does not fail anything here.
        const QString screens = QStringLiteral(TONRIX_BINARY_DIR "/screens");
        QDir().mkpath(screens);
        // The virtual clock does not run Qt's posted layout and paint work, so it has to be done
        // before the window is grabbed.
        QApplication::processEvents();
        interface().mainWindow().grab().save(screens + u'/' + name + u".png"_s);
    }

    // Holds what was shown since the test began, not since the last call. To look at one stretch
    // only, compare the count before and after it.
    std::vector<PanelRecord> shown(PanelRecord::Kind kind) const
    {
        return shownPanels(m_responder, kind);
    }

    // The no-sound alert, ending with the sound system's own `reason`, for
    // the player or whoever helps them.
    static void expectNoSoundAlert(const PanelRecord &alert, const QString &reason)
    {
        // Checks the fixed title and the end of the message only, so the wording in between may
        // change without breaking the tests.
        EXPECT_EQ(alert.title, u"No sound output could be opened."_s);
        EXPECT_TRUE(alert.message.endsWith(u"\n\nThe sound system said: "_s + reason))
            << alert.message.toStdString();
    }

    // Members are destroyed in reverse order, and the order here counts on it: m_interface is last
    // and goes first, each scoped object comes after what it refers to, and the maps the backend's
    // function reads stand above m_scopedBackend. A new member the interface uses belongs above
    // m_interface.
    GameTestHome m_home;
    CountingClock m_clock;
    // Puts m_clock in place as the game's clock while the fixture lives, so game time passes only
    // when a test moves it.
    platform::ScopedClock m_scopedClock{m_clock};
    platform::PanelResponder m_responder;
    std::map<int, qint64> m_trackLengths; // by track id, in ms
    std::set<int> m_brokenTracks;         // ids whose movie does not open
    std::map<int, qint64> m_soundEnds;    // by id, in ms: the sound ends there, whatever is stated
    // Read by launch alone; setting it afterwards has no effect.
    bool m_holdFileCheck = false;         // the check of the track files waits
    int m_opens = 0;                      // movies opened
    media::SilentBackend *m_backend = nullptr;
    // The function runs each time the game opens a movie and looks at the maps at that moment, so
    // a test can break a track or cut its sound short in the middle of a quiz. It captures this,
    // which ties it to the lifetime of the fixture.
    media::ScopedBackend m_scopedBackend{
        std::make_unique<media::SilentBackend>([this](const QString &path) {
            // A path such as .../music/7.m4a gives id 7, and the moved file 7.m4a beside the
            // library gives the same.
            const int id = QFileInfo(path).baseName().toInt();
            // As a real movie, none without its file.
            if (m_brokenTracks.contains(id) || !QFileInfo::exists(path))
                return std::optional<media::SilentTrack>();
            // Counts only movies that are handed out. A refused one, broken or without its file,
            // leaves the count as it was.
            ++m_opens;
            media::SilentTrack track;
            // Milliseconds become units of kTimeScale per second. The product is taken before the
            // division so that part seconds are kept: 200000 ms gives 200 * kTimeScale. An id the
            // library doesn't hold gets a duration of 0.
            track.duration = media::TimeValue(m_trackLengths[id] * media::kTimeScale / 1000);
            // Most tracks have no entry and sound to their end. With one, the duration stays as
            // the library states it and only the sound stops early.
            if (const auto end = m_soundEnds.find(id); end != m_soundEnds.end())
                track.soundEnd = media::TimeValue(end->second * media::kTimeScale / 1000);
            return std::optional<media::SilentTrack>(track);
        })};
    std::unique_ptr<MainInterface> m_interface;
};

// --- Fades ------------------------------------------------------------------

struct FadeCase
{
    // One tick changes the volume by 256 / steps in whole numbers: 25 for ten steps, 85 for three.
    // The fade-in is cut off at 256, and the fade-out ends at the tick that would go below 0.
    int steps;
    std::vector<int> fadeIn;  // volumes set by the fade-in's ticks
    std::vector<int> fadeOut; // volumes set by the fade-out's ticks, before the stopping tick
};

class FadeTest : public QuizEngineTest, public ::testing::WithParamInterface<FadeCase>
{
};

TEST_P(FadeTest, VolumesRiseAndFallByTheStep)
{
    const FadeCase &c = GetParam();
    setPreferences(10, 10, c.steps, 2.0, 2.0);
    launch(fullTracks(12));
    startQuiz();
    runDelay();
    ASSERT_TRUE(movieView()->isPlaying());
    EXPECT_EQ(volume(), 0) << "the sample starts silent";

    // Taken when the movie has just begun at volume 0, so the time measured from here covers
    // fade-in ticks alone.
    const double sampleStart = m_clock.now();
    const std::vector<int> fadeIn = volumesWhile([this] { return volume() < 256; });
    EXPECT_EQ(fadeIn, c.fadeIn);
    // The tick that reaches full volume hands over to the countdown.
    EXPECT_NEAR(m_clock.now() - sampleStart, double(c.fadeIn.size()) * 2.0 / c.steps, 1e-9);
    EXPECT_EQ(counter(), 10);
    // The countdown's first step is still to come: the counter shows the full ten points and the
    // timer for step one has just been set.
    EXPECT_EQ(pending().kind, AppController::SampleTimerKind::Countdown);
    EXPECT_NEAR(pending().interval, 1.0, 1e-12);
    EXPECT_TRUE(pending().repeats);

    answerCorrectly();
    const std::vector<int> fadeOut = runFadeOut();
    // Guards the next lines, which take back() and leave out the last element; on an empty list
    // both would be undefined.
    ASSERT_FALSE(fadeOut.empty());
    // The stopping tick sets nothing: the volume stays at its last value.
    std::vector<int> set(fadeOut.begin(), fadeOut.end() - 1);
    EXPECT_EQ(set, c.fadeOut);
    EXPECT_EQ(fadeOut.back(), c.fadeOut.back());
    EXPECT_EQ(pending().kind, AppController::SampleTimerKind::NextQuestion);
    // The wait for the next question is a single shot of one second, while the countdown checked
    // above repeats.
    EXPECT_FALSE(pending().repeats);
    EXPECT_NEAR(pending().fireDate - m_clock.now(), 1.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FadeTest,
    ::testing::Values(
        FadeCase{10,
                 {25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 256},
                 {231, 206, 181, 156, 131, 106, 81, 56, 31, 6}},
        FadeCase{8, {32, 64, 96, 128, 160, 192, 224, 256}, {224, 192, 160, 128, 96, 64, 32, 0}},
        FadeCase{3, {85, 170, 255, 256}, {171, 86, 1}}, FadeCase{1, {256}, {0}}),
    [](const auto &info) { return std::to_string(info.param.steps) + "Steps"; });

// --- Countdown, answers, scoring -------------------------------------------

TEST_F(QuizEngineTest, CountdownRunsOutAfterTenStepsOneSecondApart)
{
    launch(fullTracks(12));
    startQuiz();
    runDelay();
    runFadeIn();
    // Each check below is aimed from this moment and not from the one before, so rounding does not
    // add up over ten steps.
    const double countdownStart = m_clock.now();
    for (int k = 1; k <= 10; ++k) {
        // Looks one microsecond before and one after the moment step k is due, which pins each
        // step to its second: at step 3 the counter has to go from 8 to 7 between the two.
        m_clock.advance(countdownStart + k - 1e-6 - m_clock.now());
        EXPECT_EQ(counter(), 11 - k) << "step " << k << " is early";
        m_clock.advance(countdownStart + k + 1e-6 - m_clock.now());
        EXPECT_EQ(counter(), 10 - k);
        EXPECT_EQ(bar(), k);
    }
    // The tenth step takes the counter to 0 and judges the question. It counts as answered and as
    // unanswered both, wins nothing, and the selector closes, marking the right row and no wrong
    // one. From then on there is no current track.
    EXPECT_EQ(progress().unansweredQuestions, 1);
    EXPECT_EQ(progress().answeredQuestions, 1);
    EXPECT_EQ(progress().score, 0);
    EXPECT_EQ(selector()->correctAnswerRow(), progress().correctAnswerRow);
    EXPECT_EQ(selector()->incorrectAnswerRow(), -1);
    EXPECT_FALSE(selector()->enabled());
    EXPECT_EQ(progress().currentTrack, nullptr);
}

TEST_F(QuizEngineTest, MorePointsThanTheClockCanCountDownAreBoundedByTheAnswerTime)
{
    // 5000 steps in one second would need ticks of 0.2 ms: the countdown
    // takes a hundred of 10 ms, and the answer time stays one second.
    setPreferences(1, 5000, 10, 2.0, 2.0);
    launch(fullTracks(12));
    startQuiz();
    runDelay();
    runFadeIn();
    // The number of steps is cut to what fits at 10 ms each: 1 s / 0.01 s = 100. The most a
    // question can win falls with it, from 5000 to 100.
    EXPECT_EQ(counter(), 100);
    EXPECT_NEAR(pending().interval, 0.01, 1e-12);
    const double countdownStart = m_clock.now();
    // Half a second holds fifty ticks of 10 ms; the extra microsecond puts the clock safely past
    // the fiftieth.
    m_clock.advance(0.5 + 1e-6);
    EXPECT_EQ(counter(), 50);
    m_clock.advance(countdownStart + 1.0 + 1e-6 - m_clock.now());
    EXPECT_EQ(progress().unansweredQuestions, 1);
}

TEST_F(QuizEngineTest, AnswerDuringTheFadeInWinsFullPointsAndNoCountdownFollows)
{
    launch(fullTracks(12));
    startQuiz();
    runDelay();
    ASSERT_TRUE(selector()->enabled()) << "answers open with the sample";
    ASSERT_FALSE(selector()->gameControllerHidden());
    // Ticks fall at 0.2 and 0.4 s, and each adds 25 to the volume. The third would come at 0.6 s.
    m_clock.advance(0.5); // two fade-in ticks
    ASSERT_EQ(volume(), 50);
    answerCorrectly();
    EXPECT_EQ(progress().score, 10);
    EXPECT_EQ(progress().answeredCorrectly, 1);
    // The fade-out starts from the volume reached: 25, 0, then the stop.
    EXPECT_EQ(runFadeOut(), (std::vector<int>{25, 0, 0}));
    m_clock.advance(1.0); // the next question is set up
    EXPECT_EQ(counter(), 10);
    EXPECT_EQ(bar(), 0.0);
    EXPECT_EQ(progress().score, 10);
}

TEST_F(QuizEngineTest, LateAndWrongAnswers)
{
    launch(fullTracks(12));
    startQuiz();
    runDelay();
    runFadeIn();
    // The steps fall on whole seconds, so after 9.5 s nine are taken and the last point has half a
    // second left.
    m_clock.advance(9.5); // nine steps taken
    ASSERT_EQ(counter(), 1);
    answerCorrectly();
    EXPECT_EQ(progress().score, 1) << "the least a correct answer wins";

    runFadeOut();
    m_clock.advance(1.0);
    runDelay();
    runFadeIn();
    m_clock.advance(3.5);
    // Two rows on from the right one and wrapped to 0 to 4, so it is a wrong row and also a
    // different one from the row answerWrongly takes.
    const int chosen = (progress().correctAnswerRow + 2) % 5;
    answer(chosen);
    EXPECT_EQ(selector()->incorrectAnswerRow(), chosen);
    EXPECT_EQ(selector()->correctAnswerRow(), progress().correctAnswerRow);
    EXPECT_EQ(progress().answeredIncorrectly, 1);
    EXPECT_EQ(progress().score, 1);
    EXPECT_EQ(counter(), 7) << "the counter keeps its value";
    m_clock.advance(5.0);
    EXPECT_EQ(counter(), 7) << "no countdown step after the judgement";
    answerCorrectly();
    EXPECT_EQ(progress().answeredQuestions, 2) << "a judged question takes no second answer";
}

TEST_F(QuizEngineTest, WholeQuizCountsEveryQuestionAndHandsTheScoreToTheHallOfFame)
{
    // The name kept from the last entry; the sheet at the end of the quiz has to offer it.
    defaults().setObject(u"Ann"_s, GamePreferences::lastHallOfFameNameKey);
    setPreferences(10, 100, 10, 2.0, 2.0); // a countdown step every 0.1 s
    launch(fullTracks(12));
    startQuiz();
    EXPECT_EQ(text("statsRemaining"), u"5"_s);
    EXPECT_EQ(text("playlistName"), u"Everything (12 songs)"_s);

    // The order matches the counters in the before and after arrays, so an outcome's value doubles
    // as the index of the one counter that should go up.
    enum Outcome
    {
        Correct,
        Wrong,
        TimeOut
    };
    // Two right answers at 75 points each make the 150 looked for in the hall of fame below.
    // Changing this list or the time of the answer moves the expected row too.
    const Outcome outcomes[] = {Correct, Wrong, TimeOut, Correct, Wrong};
    int expectedScore = 0;
    for (int q = 0; q < 5; ++q) {
        SCOPED_TRACE(q);
        runDelay();
        runFadeIn();
        // A step every 0.1 s makes 25 in 2.5 s; the odd 0.05 s keeps the check away from the
        // moment of a step.
        m_clock.advance(2.55); // 25 countdown steps
        ASSERT_EQ(counter(), 75);
        const int before[] = {progress().answeredCorrectly, progress().answeredIncorrectly,
                              progress().unansweredQuestions};
        if (outcomes[q] == Correct) {
            answerCorrectly();
            expectedScore += 75;
        } else if (outcomes[q] == Wrong) {
            answerWrongly();
        } else {
            // Together with the 2.55 s before, this comes to 9.95 s, so 99 of the 100 steps are
            // done. The 0.1 s that follows brings the last one, and with it the judgement.
            m_clock.advance(7.4); // just before the last step
            EXPECT_EQ(progress().unansweredQuestions, before[2]);
            m_clock.advance(0.1);
        }
        const int after[] = {progress().answeredCorrectly, progress().answeredIncorrectly,
                             progress().unansweredQuestions};
        // Exactly one of the three counters goes up by one, and the other two stay put.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(after[k] - before[k], k == int(outcomes[q]) ? 1 : 0);
        // A question leaves the remaining count as soon as it is judged, not when the next one is
        // set up: after the first it reads 4.
        EXPECT_EQ(text("statsRemaining"), QString::number(4 - q));
        EXPECT_EQ(text("statsCorrect"), QString::number(progress().answeredCorrectly));
        EXPECT_EQ(text("statsIncorrect"), QString::number(progress().answeredIncorrectly));
        EXPECT_EQ(text("statsUnanswered"), QString::number(progress().unansweredQuestions));
        EXPECT_EQ(text("scoreField"), QString::number(expectedScore));
        // After the fifth question the time is left standing, because the name sheet would come up
        // before its answer is queued below.
        if (q < 4) {
            runFadeOut();
            m_clock.advance(1.0);
        }
    }

    // The last question: the fade-out, one second, then the name sheet.
    QString prefilled;
    // Runs with the sheet before the queued answer closes it, so the test can read and fill in the
    // fields as a player would.
    m_responder.setBeforeSheet([&](QWidget *sheet) {
        auto *name = sheet->findChild<QLineEdit *>(u"hallOfFameName"_s);
        ASSERT_NE(name, nullptr);
        prefilled = name->text();
        name->setText(u" Bo "_s);
    });
    // A queued 1 accepts the sheet and a 0 declines it. It must be in the queue before the clock
    // moves on to the moment the sheet opens.
    m_responder.queueSheetAnswer(1);
    runFadeOut();
    m_clock.advance(1.0);
    EXPECT_EQ(prefilled, u"Ann"_s);
    EXPECT_EQ(page(), u"HallOfFame"_s);
    EXPECT_EQ(m_clock.live(), 0u) << "nothing of the quiz is pending";
    EXPECT_EQ(GamePreferences::lastHallOfFameName(), u" Bo "_s) << "taken as typed";

    auto *names = widget<QListWidget>("hallOfFameNameMatrix");
    auto *scores = widget<QListWidget>("hallOfFameScoreMatrix");
    auto *places = widget<QListWidget>("hallOfFamePlaceMatrix");
    // Stays -1 when the name is in none of the ten rows, so the assertion below stops the test
    // before the row is used.
    int entered = -1;
    for (int row = 0; row < 10; ++row)
        if (names->item(row)->text() == u" Bo "_s)
            entered = row;
    // 150 goes below the default table's 160, at index 5.
    ASSERT_EQ(entered, 5);
    EXPECT_EQ(scores->item(entered)->text(), u"150"_s);
    EXPECT_EQ(names->item(4)->text(), u"Harmony Hale"_s);
    // The row just entered is green in all three columns and the rest are grey, which is how the
    // player finds the new entry.
    const QColor green = QColor::fromHsvF(0.33333334f, 1.0f, 0.6f);
    for (int row = 0; row < 10; ++row) {
        const QColor expected =
            row == entered ? green : QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
        for (QListWidget *matrix : {places, names, scores})
            EXPECT_EQ(matrix->item(row)->foreground().color(), expected) << row;
    }
    EXPECT_EQ(text("hallOfFamePlaylist"), u"5 questions from playlist Everything"_s);
    interface().mainWindow().resize(900, 700);
    snapshot(u"quiz-hall-of-fame"_s);
}

TEST_F(QuizEngineTest, AFullDiskIsToldOnceAndTheGameGoesOn)
{
    // Launched before the fault is set, so that the library, the track files and the first
    // preferences still reach the disk.
    launch(fullTracks(12));
    // From here on every write finds the disk full.
    platform::setWriteFaultForTesting(
        [](platform::WriteStep step) { return step == platform::WriteStep::Write ? ENOSPC : 0; });
    // The fault holds for the whole program. The destructor takes it back even when an ASSERT
    // leaves the test early, so later tests can write again.
    struct Restore
    {
        ~Restore() { platform::setWriteFaultForTesting({}); }
    } restore;
    // A second quiz makes the game write its preferences again, which shows that the alert is not
    // repeated.
    for (int quiz = 0; quiz < 2; ++quiz) {
        startQuiz();
        for (int q = 0; q < 5; ++q) {
            runDelay();
            // Answered as the sample begins, so each question wins the full ten points. The quiz
            // ends with 50, enough for the default table.
            answerCorrectly();
            runFadeOut();
            m_responder.queueSheetAnswer(1);
            m_clock.advance(1.0);
        }
        ASSERT_EQ(page(), u"HallOfFame"_s);
        m_clock.advance(0.1);
    }
    const std::vector<PanelRecord> alerts = shown(PanelRecord::Kind::Alert);
    ASSERT_EQ(alerts.size(), 1u) << "told once per run";
    EXPECT_EQ(alerts[0].title, u"Your preferences could not be saved."_s);
    // The message has to name the folder and carry the system's own text for ENOSPC, so that
    // whoever reads it can tell where the trouble is and what it is.
    EXPECT_TRUE(alerts[0].message.contains(QDir::toNativeSeparators(m_home.path())))
        << alerts[0].message.toStdString();
    EXPECT_TRUE(alerts[0].message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << alerts[0].message.toStdString();
    // The entries hold for this run.
    EXPECT_EQ(widget<QListWidget>("hallOfFameScoreMatrix")->item(0)->text().toInt() > 0, true);
}

TEST_F(QuizEngineTest, DecliningTheNameSheetEntersNothing)
{
    defaults().setObject(u"Ann"_s, GamePreferences::lastHallOfFameNameKey);
    defaults().setInteger(5, GamePreferences::numberOfQuestionsKey);
    launch(fullTracks(12));
    startQuiz();
    // Queued ahead of the whole quiz; it waits there until the name sheet comes after the fifth
    // question.
    m_responder.queueSheetAnswer(0);
    for (int q = 0; q < 5; ++q) {
        runDelay();
        answerCorrectly();
        runFadeOut();
        m_clock.advance(1.0);
    }
    ASSERT_EQ(shown(PanelRecord::Kind::Sheet).size(), 1u) << "a score of 50 is admitted";
    EXPECT_EQ(page(), u"HallOfFame"_s);
    EXPECT_EQ(GamePreferences::lastHallOfFameName(), u"Ann"_s);
    auto *names = widget<QListWidget>("hallOfFameNameMatrix");
    // A newly entered row would be green, so grey in all ten means that nothing was added.
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(names->item(row)->foreground().color(),
                  QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));
}

TEST_F(QuizEngineTest, NameSheetTakesTypingAtOnceAndShowsThePlaceToCome)
{
    defaults().setObject(u"Bob Mouse"_s, GamePreferences::lastHallOfFameNameKey);
    // The list has three entries, the second with exactly the score this quiz will reach, to see
    // on which side of an equal score the new one goes.
    defaults().setObject(
        QVariantMap{{u"1-5"_s, QVariantList{QVariantMap{{u"Name"_s, u"Al"_s}, {u"Score"_s, 500}},
                                            QVariantMap{{u"Name"_s, u"Bea"_s}, {u"Score"_s, 430}},
                                            QVariantMap{{u"Name"_s, u"Cy"_s}, {u"Score"_s, 100}}}}},
        GamePreferences::hallOfFameKey);
    setPreferences(10, 100, 10, 2.0, 2.0);
    launch(fullTracks(12));
    QString focused, selected, scoreLine;
    m_responder.setBeforeSheet([&](QWidget *sheet) {
        auto *name = sheet->findChild<QLineEdit *>(u"hallOfFameName"_s);
        ASSERT_NE(name, nullptr);
        // The sheet's own focus widget: it has the keyboard once the sheet
        // is the active window (the offscreen platform activates none).
        focused = sheet->focusWidget() ? sheet->focusWidget()->objectName() : u"-"_s;
        selected = name->selectedText();
        scoreLine = sheet->findChild<QLabel *>(u"hallOfFameScore"_s)->text();
        // Typed key by key instead of set, because only typing replaces a selected text. Had the
        // old name not been selected, the two names would run together.
        QTest::keyClicks(name, u"Kim"_s);
    });
    m_responder.queueSheetAnswer(1);
    // Four times 100 and once 30, given after seventy countdown steps.
    playQuiz({100, 100, 100, 100, 30}); // 430: after the equal 430, third
    EXPECT_EQ(focused, u"hallOfFameName"_s);
    EXPECT_EQ(selected, u"Bob Mouse"_s);
    // The sheet shows the place before anything is entered: index 2 in the list reads as 3rd.
    EXPECT_EQ(scoreLine, u"430 points \u2014 3rd place"_s);
    EXPECT_EQ(GamePreferences::lastHallOfFameName(), u"Kim"_s) << "typing replaced the old name";
    EXPECT_EQ(widget<QListWidget>("hallOfFameNameMatrix")->item(2)->text(), u"Kim"_s);
}

TEST(ScoreAndPlace, EnglishOrdinals)
{
    // The second number is an index from 0, so 2 means 3rd place. The cases cover the single point
    // without an s, 11th to 13th, which take th in spite of their last digit, and 22nd and 101st,
    // where the usual endings are back.
    const std::pair<std::pair<int, int>, const char16_t *> cases[] = {
        {{430, 2}, u"430 points \u2014 3rd place"},  {{1, 0}, u"1 point \u2014 1st place"},
        {{90, 1}, u"90 points \u2014 2nd place"},    {{80, 3}, u"80 points \u2014 4th place"},
        {{70, 10}, u"70 points \u2014 11th place"},  {{60, 11}, u"60 points \u2014 12th place"},
        {{50, 12}, u"50 points \u2014 13th place"},  {{40, 21}, u"40 points \u2014 22nd place"},
        {{30, 100}, u"30 points \u2014 101st place"}};
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(AppController::scoreAndPlaceText(input.first, input.second),
                  QString::fromUtf16(expected));
}

TEST_F(QuizEngineTest, HallOfFamePageShowsTheQuizsRecapEvenWhenTheScoreStaysOut)
{
    // Ten points at most: far below the default table, no sheet.
    launch(fullTracks(12));
    startQuiz();
    std::vector<QString> titles, rights, chosen;
    for (int q = 0; q < 5; ++q) {
        runDelay();
        // Title, answers and right row are read before the answer is given, because a judged
        // question no longer has a current track.
        titles.push_back(progress().currentTrack->stringForKey("Name") + u" by "_s +
                         progress().currentTrack->stringForKey("Artist"));
        const QStringList answers = selector()->values();
        rights.push_back(answers[progress().correctAnswerRow]);
        if (q == 0) {
            answerCorrectly(); // during the fade-in: all ten points
            chosen.push_back(rights.back());
        } else if (q == 2) {
            runFadeIn();
            // The countdown's ten steps end at 10 s, so half a second later the question has been
            // judged as unanswered.
            m_clock.advance(10.5); // the time runs out
            chosen.push_back(u"(no answer)"_s);
        } else {
            // The same row answerWrongly is about to take; the two expressions have to stay alike.
            chosen.push_back(answers[(progress().correctAnswerRow + 1) % 5]);
            answerWrongly();
        }
        runFadeOut();
        m_clock.advance(1.0);
    }
    ASSERT_EQ(page(), u"HallOfFame"_s);
    // Ten points do not reach the default table, so no sheet opens and no answer had to be queued.
    EXPECT_TRUE(shown(PanelRecord::Kind::Sheet).empty());
    auto *summary = widget<QLabel>("quizRecapSummary");
    auto *table = widget<QTableWidget>("quizRecap");
    EXPECT_FALSE(summary->isHidden());
    EXPECT_FALSE(table->isHidden());
    // Question 0 is right, 1, 3 and 4 are wrong, and 2 ran out of time. Only the first won
    // anything.
    EXPECT_EQ(summary->text(), u"Your score: 10 \u2014 1 right, 3 wrong, 1 unanswered"_s);
    ASSERT_EQ(table->rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table->item(row, 0)->text(), titles[row]);
        EXPECT_EQ(table->item(row, 1)->text(), chosen[row]);
        EXPECT_EQ(table->item(row, 2)->text(), rights[row]);
        EXPECT_EQ(table->item(row, 3)->text(), row == 0 ? u"10"_s : u"0"_s);
    }
    snapshot(u"hall-of-fame-recap"_s);
    // Called up outside a quiz, the hall of fame shows no recap.
    controller().setupQuiz(nullptr);
    controller().showHallOfFame(nullptr);
    EXPECT_TRUE(table->isHidden());
}

TEST_F(QuizEngineTest, LongFactsOfTheLastSongNeverMoveTheQuizPage)
{
    std::vector<TrackSpec> tracks = fullTracks(12);
    for (int i = 0; i < 12; ++i) {
        // Very wide texts that still end in a number of their own, so the tracks stay different
        // and five answers can be found for a question.
        tracks[std::size_t(i)].name = QString(40, u'W') + QString::number(i);
        tracks[std::size_t(i)].album = QString(60, u'M') + QString::number(i);
    }
    launch(tracks);
    interface().mainWindow().show();
    startQuiz();
    runDelay();
    QApplication::processEvents();
    // Measured with the question open and nothing yet in the field for the last song; the answer
    // fills it.
    const QRect selectorBefore = selector()->geometry();
    const QRect barBefore = widget<LEDBar>("countdownBar")->geometry();
    answerCorrectly();
    // Let every posted layout request run.
    for (int pass = 0; pass < 3; ++pass) {
        // A layout that runs may post further requests, so one pass might stop before everything
        // has settled.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
    // Makes sure the long title did reach the page. Without it, equal positions would prove
    // nothing.
    ASSERT_TRUE(text("lastSongPlayedField").startsWith(u"Title: "_s + QString(40, u'W')));
    EXPECT_EQ(selector()->geometry(), selectorBefore);
    EXPECT_EQ(widget<LEDBar>("countdownBar")->geometry(), barBefore);
}

TEST_F(QuizEngineTest, HallOfFameShowsARealScoreRounded)
{
    defaults().setObject(
        QVariantMap{{u"1-5"_s, QVariantList{QVariantMap{{u"Name"_s, u"Al"_s}, {u"Score"_s, 89.6}},
                                            QVariantMap{{u"Name"_s, u"Bea"_s}, {u"Score"_s, 79.4}},
                                            QVariantMap{{u"Name"_s, u"Cy"_s}, {u"Score"_s, 70}}}}},
        GamePreferences::hallOfFameKey);
    launch(fullTracks(12));
    // Called from the settings page, with no quiz played, so the page shows the stored list alone.
    controller().showHallOfFame(nullptr);
    auto *scores = widget<QListWidget>("hallOfFameScoreMatrix");
    // Rounded to the nearest whole number and not cut off: 89.6 shows as 90 and 79.4 as 79.
    EXPECT_EQ(scores->item(0)->text(), u"90"_s);
    EXPECT_EQ(scores->item(1)->text(), u"79"_s);
    EXPECT_EQ(scores->item(2)->text(), u"70"_s);
}

TEST_F(QuizEngineTest, HallOfFameShowsShortListsAndEmptyNames)
{
    defaults().setObject(
        QVariantMap{{u"1-5"_s, QVariantList{QVariantMap{{u"Name"_s, u"Al"_s}, {u"Score"_s, 90}},
                                            QVariantMap{{u"Name"_s, u"Bea"_s}, {u"Score"_s, 80}}}}},
        GamePreferences::hallOfFameKey);
    setPreferences(10, 30, 10, 2.0, 2.0); // up to 30 points a question
    launch(fullTracks(12));
    auto *names = widget<QListWidget>("hallOfFameNameMatrix");
    auto *scores = widget<QListWidget>("hallOfFameScoreMatrix");
    const QColor grey = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
    // Joins the name and score of each of the ten rows as "name|score", so an unused row reads "|"
    // and an entry with an empty name "|85".
    const auto rows = [&] {
        QStringList shownRows;
        for (int row = 0; row < 10; ++row)
            shownRows << names->item(row)->text() + u'|' + scores->item(row)->text();
        return shownRows;
    };
    // Two stored entries and eight unused rows fill the ten lines of the page.
    const QStringList empty(8, u"|"_s);

    controller().showHallOfFame(nullptr);
    EXPECT_EQ(page(), u"HallOfFame"_s);
    EXPECT_EQ(rows(), QStringList({u"Al|90"_s, u"Bea|80"_s}) + empty);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(names->item(row)->foreground().color(), grey);

    // An accepted empty name is entered as it is, and offered next time.
    m_responder.setBeforeSheet(
        [](QWidget *sheet) { sheet->findChild<QLineEdit *>(u"hallOfFameName"_s)->clear(); });
    m_responder.queueSheetAnswer(1);
    // 30 + 30 + 25 = 85, between the stored 90 and 80, so the new entry takes the second row and
    // Bea moves down one.
    playQuiz({30, 30, 25, 0, 0});
    EXPECT_EQ(text("scoreField"), u"85"_s);
    EXPECT_EQ(page(), u"HallOfFame"_s);
    EXPECT_EQ(rows(), QStringList({u"Al|90"_s, u"|85"_s, u"Bea|80"_s}) + QStringList(7, u"|"_s));
    EXPECT_EQ(names->item(1)->foreground().color(), QColor::fromHsvF(0.33333334f, 1.0f, 0.6f));
    EXPECT_EQ(names->item(0)->foreground().color(), grey);
    // A value no sheet would offer, so that an empty name can be told from a sheet that did not
    // open.
    QString prefilled = u"unset"_s;
    m_responder.setBeforeSheet([&](QWidget *sheet) {
        prefilled = sheet->findChild<QLineEdit *>(u"hallOfFameName"_s)->text();
    });
    m_responder.queueSheetAnswer(0);
    // 70 points would take the fourth row, index 3. The sheet is declined, so that row has to stay
    // empty.
    playQuiz({30, 30, 10, 0, 0});
    EXPECT_EQ(text("scoreField"), u"70"_s);
    EXPECT_EQ(prefilled, QString());
    EXPECT_EQ(rows().size(), 10);
    EXPECT_EQ(rows()[3], u"|"_s) << "declined: nothing entered";

    // No score, no sheet; and a choice that matches no playlist names none.
    const std::size_t sheets = shown(PanelRecord::Kind::Sheet).size();
    playQuiz({0, 0, 0, 0, 0});
    EXPECT_EQ(text("scoreField"), u"0"_s);
    EXPECT_EQ(page(), u"HallOfFame"_s);
    EXPECT_EQ(shown(PanelRecord::Kind::Sheet).size(), sheets);
    // The library has no playlist 99, so the line under the table leaves the name out and gives
    // only the number of questions.
    GamePreferences::setSelectedPlaylistID(99);
    controller().showHallOfFame(nullptr);
    EXPECT_EQ(text("hallOfFamePlaylist"), u"5 questions"_s);
}

// --- Pause and resume ------------------------------------------------------

TEST_F(QuizEngineTest, PauseInTheCountdownKeepsTheTimeLeft)
{
    setPreferences(20, 10, 10, 2.0, 2.0); // a countdown step every 2 s
    launch(fullTracks(12));
    startQuiz();
    runDelay();
    runFadeIn();
    // Steps come at 2 s and 4 s, so one has been taken and the next is 1.5 s away.
    m_clock.advance(2.5);
    ASSERT_EQ(counter(), 9); // and 1.5 s before the next step
    const QString question = text("questionField");
    const media::TimeValue position = movieView()->movie()->time();

    pause();
    EXPECT_EQ(pauseButton()->text(), u"Resume"_s);
    EXPECT_EQ(platform::tag(pauseButton()), 1);
    EXPECT_EQ(text("questionField"), u"Paused"_s);
    EXPECT_FALSE(movieView()->isPlaying());
    EXPECT_FALSE(selector()->enabled());
    EXPECT_TRUE(selector()->gameControllerHidden());
    // A minute is longer than the whole countdown; anything still running would show in the
    // counter or in the position of the movie.
    m_clock.advance(60.0);
    EXPECT_EQ(counter(), 9);
    EXPECT_EQ(movieView()->movie()->time(), position);
    // The timer is kept through the pause and not thrown away, so there is still one and no second
    // one beside it.
    EXPECT_EQ(m_clock.live(), 1u);

    pause(); // resume
    EXPECT_EQ(pauseButton()->text(), u"Pause"_s);
    EXPECT_EQ(platform::tag(pauseButton()), 0);
    EXPECT_EQ(text("questionField"), question);
    EXPECT_TRUE(movieView()->isPlaying());
    EXPECT_TRUE(selector()->enabled());
    EXPECT_FALSE(selector()->gameControllerHidden());
    // The first step after the pause needs only the 1.5 s that were left. The checks stand one
    // microsecond to either side of it, and the next step then comes a full 2 s later.
    m_clock.advance(1.5 - 1e-6);
    EXPECT_EQ(counter(), 9);
    m_clock.advance(2e-6);
    EXPECT_EQ(counter(), 8);
    m_clock.advance(2.0 - 2e-6);
    EXPECT_EQ(counter(), 8);
    m_clock.advance(2e-6);
    EXPECT_EQ(counter(), 7) << "then at the usual interval";

    // Several pauses give the question back exactly, one leading line break.
    for (int i = 0; i < 3; ++i) {
        // Each round is one pause and one resume. The question's text is put aside and brought
        // back, and doing so repeatedly must not add to it.
        pause();
        pause();
    }
    EXPECT_EQ(text("questionField"), question);
    EXPECT_TRUE(question.startsWith(u'\n'));
    EXPECT_FALSE(question.startsWith(u"\n\n"_s));
}

// One moment at which to pause, with what should be true there. The test first checks that the
// game really is in this state, and after the pause expects the same state back.
struct PausePhase
{
    const char *label;
    AppController::SampleTimerKind kind; // the phase paused
    // Above 2 s the test answers the first question on the way, at 2.5 s, because the later phases
    // exist only after an answer.
    double afterStart;                   // seconds after the quiz started at which to pause
    double left;                         // seconds then left before the phase's timer fires
    bool playing;                        // whether the sound plays then
    bool selectorEnabled;                // the selector's state to give back
    bool selectorHidden;
    bool holdsOutput; // whether the movie keeps the sound device then (and after the pause)
};

class PausePhaseTest : public QuizEngineTest, public ::testing::WithParamInterface<PausePhase>
{
};

// A pause answers nothing and opens nothing: after a minute the phase goes
// on with the time it had left, and the selector is as it was.
TEST_P(PausePhaseTest, PhaseGoesOnWithTheTimeItHadLeft)
{
    const PausePhase &p = GetParam();
    launch(fullTracks(12));
    startQuiz();
    const double started = m_clock.now();
    const bool answerFirst = p.afterStart > 2.0;
    if (answerFirst) {
        runDelay();
        m_clock.advance(0.5);
        answerCorrectly(); // at volume 50
    }
    // Aimed from the start of the quiz, so the moment is the same whether or not an answer was
    // given on the way.
    m_clock.advance(started + p.afterStart - m_clock.now());
    const double due = pending().fireDate;
    ASSERT_EQ(pending().kind, p.kind);
    ASSERT_NEAR(due - m_clock.now(), p.left, 1e-9);
    ASSERT_EQ(movieView()->isPlaying(), p.playing);
    // Taken before the pause, and compared after an answer tried once the game has resumed.
    const int answered = progress().answeredQuestions;
    // The sample waiting in the delay, else the one played.
    const std::shared_ptr<media::Movie> shown =
        pending().movie ? pending().movie : movieView()->movie();
    // Only the silent movie can tell whether it holds the sound device, so the shared pointer is
    // looked at as that type.
    const auto *movie = dynamic_cast<const media::SilentMovie *>(shown.get());
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->holdsOutput(), p.holdsOutput);

    pause();
    m_clock.advance(60.0);
    // Pausing moves the timer out of reach instead of ending it, which keeps the phase and what
    // belongs to it.
    EXPECT_EQ(pending().fireDate, platform::Timer::distantFuture());
    EXPECT_FALSE(movie->holdsOutput()) << "the device rests while the game is paused";
    pause();
    EXPECT_EQ(movieView()->isPlaying(), p.playing) << "resume plays only what played";
    EXPECT_EQ(movie->holdsOutput(), p.holdsOutput) << "and holds the device as before";
    EXPECT_EQ(selector()->enabled(), p.selectorEnabled);
    EXPECT_EQ(selector()->gameControllerHidden(), p.selectorHidden);
    // The selector is closed in all three phases listed below, so this answer has to go unheard.
    // If resuming opened the selector by mistake, the count would go up.
    answerCorrectly();
    EXPECT_EQ(progress().answeredQuestions, answered) << "a pause opens no question to an answer";
    EXPECT_NEAR(pending().fireDate - m_clock.now(), p.left, 1e-9);
    EXPECT_EQ(pending().kind, p.kind) << "the same phase goes on";
    EXPECT_EQ(m_clock.live(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Phases, PausePhaseTest,
                         ::testing::Values(
                             // The 2 s delay, 0.7 s in: answers still hidden and closed.
                             PausePhase{"Delay", AppController::SampleTimerKind::QuestionDelay, 0.7,
                                        1.3, false, false, true, true},
                             // Answered at 2.5 s at volume 50: the fade-out ticks every 0.2 s
                             // (2.7 sets 25, 2.9 sets 0, 3.1 stops).
                             PausePhase{"FadeOut", AppController::SampleTimerKind::FadeOut, 2.8,
                                        0.1, true, false, false, true},
                             // Stopped at 3.1 s; the next question comes at 4.1 s.
                             PausePhase{"PauseBeforeNextQuestion",
                                        AppController::SampleTimerKind::NextQuestion, 3.5, 0.6,
                                        false, false, false, false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(QuizEngineTest, StartingAQuizClearsAPauseLeftByEndingTheGame)
{
    launch(fullTracks(12));
    startQuiz();
    runDelay();
    pause();
    // Ends the game while it is still paused, which leaves the pause behind for the next quiz to
    // clear.
    controller().endGame(nullptr);
    EXPECT_EQ(page(), u"HallOfFame"_s);
    EXPECT_FALSE(movieView()->isPlaying());
    EXPECT_EQ(m_clock.live(), 0u);
    EXPECT_EQ(progress().score, 0);
    EXPECT_TRUE(shown(PanelRecord::Kind::Sheet).empty()) << "an ended game is not entered";

    controller().setupQuiz(nullptr);
    // Taken between the two quizzes. Starting the next one may add its first track but must not
    // empty the set, so the count goes up by exactly one.
    const std::size_t played = progress().recentlyPlayedTracks;
    startQuiz();
    EXPECT_EQ(pauseButton()->text(), u"Pause"_s);
    EXPECT_EQ(platform::tag(pauseButton()), 0);
    EXPECT_NE(text("questionField"), u"Paused"_s);
    EXPECT_EQ(progress().recentlyPlayedTracks, played + 1) << "the recently played tracks are kept";
    runDelay();
    EXPECT_TRUE(selector()->enabled());
    EXPECT_TRUE(movieView()->isPlaying());
}

// --- Track choice and question set-up ---------------------------------------

TEST_F(QuizEngineTest, UnplayableTracksAreNeverChosen)
{
    // A minimum length of 60 s.
    defaults().setInteger(25, GamePreferences::musicSampleStartTimeKey);
    defaults().setInteger(25, GamePreferences::musicSampleEndTimeKey);
    std::vector<TrackSpec> tracks = fullTracks(14);
    // One millisecond short of the minimum. The length counts in whole seconds, so this is 59,
    // while track 5 with exactly 60000 ms is allowed.
    tracks[0].totalTime = 59999; // 59 whole seconds
    tracks[1].totalTime = -1;    // no length
    tracks[2].place = TrackSpec::Http;
    tracks[3].place = TrackSpec::Missing;
    tracks[4].totalTime = 60000; // exactly the minimum
    launch(tracks);
    // Stored after launch and before the quiz starts, which is early enough. Fifty questions keep
    // the quiz from ending within the forty played here.
    defaults().setInteger(50, GamePreferences::numberOfQuestionsKey);
    startQuiz();
    const std::set<QString> refused = {u"Song 1"_s, u"Song 2"_s, u"Song 3"_s, u"Song 4"_s};
    std::set<QString> seen;
    std::set<QString> sinceEmptied;
    // Ten tracks are left after the four refused ones, so forty questions go round them several
    // times and cover the moment the set of played tracks is emptied.
    for (int q = 0; q < 40; ++q) {
        const QString title = progress().currentTrack->stringForKey("Name");
        EXPECT_FALSE(refused.contains(title)) << title.toStdString();
        seen.insert(title);
        // Until the set of recently played tracks is emptied no track
        // comes twice.
        if (progress().recentlyPlayedTracks == 1)
            sinceEmptied.clear();
        EXPECT_FALSE(sinceEmptied.contains(title)) << q;
        sinceEmptied.insert(title);
        runDelay();
        answerCorrectly();
        runFadeOut();
        m_clock.advance(1.0);
    }
    EXPECT_EQ(seen.size(), 10u) << "every playable track comes up";
    EXPECT_TRUE(seen.contains(u"Song 5"_s));
}

TEST_F(QuizEngineTest, TracksMovedWithTheLibraryAreFoundBesideIt)
{
    // The library states paths that do not exist, and the files lie in the media folder beside it.
    // The backend opens only a file that is there, so a playing movie shows that the game found
    // the new place.
    std::vector<TrackSpec> tracks = fullTracks(12);
    for (TrackSpec &track : tracks)
        track.place = TrackSpec::Moved;
    launch(tracks);
    startQuiz();
    ASSERT_NE(progress().currentTrack, nullptr);
    EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty());
    runDelay();
    EXPECT_TRUE(movieView()->isPlaying());
}

TEST_F(QuizEngineTest, QuestionsMatchTheirKindAndAnswers)
{
    defaults().setInteger(50, GamePreferences::numberOfQuestionsKey);
    launch(fullTracks(12));
    startQuiz();
    // From the kind shown on the page to the key of the answer and the wording of the question.
    // The year's wording names the artist and the album of the track, so it is left empty here and
    // put together in the loop.
    const std::map<QString, std::pair<const char *, QString>> kinds = {
        {u"Track"_s, {"Name", u"What is the title of this song?"_s}},
        {u"Album"_s, {"Album", u"Name the album on which this song appears"_s}},
        {u"Artist"_s, {"Artist", u"Name the artist or group that performs this song"_s}},
        {u"Year"_s, {"Year", {}}},
        {u"Composer"_s, {"Composer", u"Name the composer of this song"_s}},
    };
    std::map<QString, int> kindCount;
    std::vector<int> rowCount(5);
    for (int q = 0; q < 50; ++q) {
        const Track &track = *progress().currentTrack;
        const QString kind = text("questionTypeField");
        ASSERT_TRUE(kinds.contains(kind)) << kind.toStdString();
        ++kindCount[kind];
        const auto &[key, question] = kinds.at(kind);
        const QString expectedQuestion =
            kind == u"Year"_s ? u"What year was this song, by %1, released on the album %2"_s.arg(
                                    track.stringForKey("Artist"), track.stringForKey("Album"))
                              : question;
        // The question's text starts with one line break, which is part of what is compared.
        EXPECT_EQ(text("questionField"), u'\n' + expectedQuestion);
        const QStringList answers = selector()->values();
        ASSERT_EQ(answers.size(), 5);
        EXPECT_EQ(QSet<QString>(answers.begin(), answers.end()).size(), 5)
            << "five different answers";
        EXPECT_EQ(answers[progress().correctAnswerRow], track.stringForKey(key));
        ++rowCount[std::size_t(progress().correctAnswerRow)];
        // During the delay the answers are hidden and closed, and no mark of the question before
        // is left on the rows.
        EXPECT_TRUE(selector()->gameControllerHidden());
        EXPECT_FALSE(selector()->enabled());
        EXPECT_EQ(selector()->correctAnswerRow(), -1);
        EXPECT_EQ(selector()->incorrectAnswerRow(), -1);
        runDelay();
        answerCorrectly();
        runFadeOut();
        m_clock.advance(1.0);
    }
    EXPECT_EQ(kindCount.size(), 5u) << "every kind comes up";
    // The right answer must have stood on each of the five rows at least once; with the seed
    // fixed, this does not depend on luck.
    for (int count : rowCount)
        EXPECT_GT(count, 0);
}

TEST_F(QuizEngineTest, AnswersThatReadAlikeNeverStandOnTwoBars)
{
    // Pairs of tracks whose values differ only in case, accents, spacing and
    // version notes, as real libraries hold them.
    std::vector<TrackSpec> tracks;
    for (int i = 1; i <= 12; ++i) {
        const QString n = QString::number(i);
        // Each round adds two tracks that differ only in the ways listed above and share their
        // year. The 24 tracks so hold just twelve different answers of each kind.
        tracks.push_back(
            {u"Song "_s + n, u"Album "_s + n, u"Beyonce "_s + n, u"Composer "_s + n, 1980 + i});
        tracks.push_back(
            {u"SONG "_s + n + u" (Remastered 2009)"_s, u"Album "_s + n + u" - Single"_s,
             u"Beyonc\u00e9 "_s + n + u" feat. Guest"_s, u"composer\u00a0\u200b"_s + n, 1980 + i});
    }
    defaults().setInteger(50, GamePreferences::numberOfQuestionsKey);
    launch(tracks);
    const std::map<QString, const char *> keys = {{u"Track"_s, "Name"},
                                                  {u"Album"_s, "Album"},
                                                  {u"Artist"_s, "Artist"},
                                                  {u"Year"_s, "Year"},
                                                  {u"Composer"_s, "Composer"}};
    std::set<QString> kinds;
    // Four quizzes of fifty questions give 200 sets of answers to look at.
    for (int quiz = 0; quiz < 4; ++quiz) {
        startQuiz();
        for (int q = 0; q < 50; ++q) {
            const QString kind = text("questionTypeField");
            ASSERT_TRUE(keys.contains(kind)) << kind.toStdString();
            kinds.insert(kind);
            const QStringList answers = selector()->values();
            ASSERT_EQ(answers.size(), 5);
            QSet<QString> folded;
            // The answers are folded as the game compares them, by kind. Five folded keys mean
            // that no two bars read alike, even where the raw texts would differ.
            for (const QString &answer : answers)
                folded.insert(AnswerFolding::keyForAnswer(keys.at(kind), answer));
            EXPECT_EQ(folded.size(), 5) << answers.join(u" | "_s).toStdString();
            EXPECT_EQ(answers[progress().correctAnswerRow],
                      progress().currentTrack->stringForKey(keys.at(kind)));
            runDelay();
            // Wrong on purpose: with no points at the end no name sheet opens, and the test goes
            // from one quiz to the next without queueing answers.
            answerWrongly();
            runFadeOut();
            m_clock.advance(1.0);
        }
        ASSERT_EQ(page(), u"HallOfFame"_s);
    }
    EXPECT_EQ(kinds.size(), 5u) << "every kind comes up";
}

TEST_F(QuizEngineTest, SongsJustHeardDoNotComeBackOnAnotherPlaylist)
{
    // Two playlists of the same twelve tracks: a quiz of five on one, then
    // five on the other, hear ten different songs.
    launch(fullTracks(12), {{u"Everything"_s, 1, true}, {u"Same songs"_s, 2, false}});
    std::set<QString> heard;
    for (const int playlist : {1, 2}) {
        // The playlist is changed between the quizzes of one running game, so what was heard on
        // the first is still known on the second.
        defaults().setInteger(playlist, GamePreferences::selectedPlaylistIDKey);
        startQuiz();
        for (int q = 0; q < 5; ++q) {
            ASSERT_NE(progress().currentTrack, nullptr);
            const QString title = progress().currentTrack->stringForKey("Name");
            // insert tells whether the title was new; false means that the song came a second
            // time.
            EXPECT_TRUE(heard.insert(title).second)
                << title.toStdString() << " again on playlist " << playlist;
            runDelay();
            answerWrongly();
            runFadeOut();
            m_clock.advance(1.0);
        }
        ASSERT_EQ(page(), u"HallOfFame"_s);
    }
    EXPECT_EQ(heard.size(), 10u);
}

TEST_F(QuizEngineTest, KindOfQuestionFollowsWhatTheTrackOffers)
{
    std::vector<TrackSpec> tracks = fullTracks(12);
    // The numbers beside these tracks are ids, counted from 1, while distribution further down
    // takes an index: track 13 is asked for as 12.
    tracks.push_back({u"T"_s, u"A"_s, u"R"_s, u"C"_s, 0}); // 13: no year
    tracks.push_back({{}, u"A"_s, u"R"_s, u"C"_s, 1999});  // 14: no title
    tracks.push_back({{}, {}, u"R"_s, u"C"_s, 1999});      // 15: artist only usable
    tracks.push_back({{}, {}, {}, u"C"_s, 1999});          // 16: year and composer only
    launch(tracks);
    // The rule on its own, many times over: the library's one playlist as
    // the game reads it.
    const std::vector<Playlist> playlists = Playlist::playlistsWithLibrary(
        plist::readFile(QFile::encodeName(libraryPath()).toStdString()).document);
    ASSERT_EQ(playlists.size(), 1u);
    const Playlist &everything = playlists.front();
    const std::vector<Track> &list = everything.tracks();
    // typeForTrack gives -1 when no question can be built, so the counts are moved up by one:
    // index 0 holds the failures and index k + 1 holds kind k. The kinds run title, album, artist,
    // year, composer.
    const auto distribution = [&](int index) {
        std::vector<int> counts(6);
        for (int i = 0; i < 5000; ++i)
            ++counts[std::size_t(QuestionKind::typeForTrack(list[std::size_t(index)], everything) +
                                 1)];
        return counts; // index 0: unbuildable
    };
    // Pairs of a track's index and how many kinds, counted from the first, it may draw. The full
    // track draws all five. The one without a year draws title, album and artist only, although it
    // has a composer.
    for (const auto &[index, kinds] : std::vector<std::pair<int, int>>{{0, 5}, {12, 3}}) {
        const std::vector<int> counts = distribution(index);
        for (int k = 0; k < 5; ++k) {
            // Over 5000 draws each of five kinds should come up about 1000 times, give or take
            // 100, and each of three about 1667 times.
            if (k < kinds)
                EXPECT_NEAR(counts[std::size_t(k + 1)], 5000.0 / kinds, 5000.0 / kinds * 0.1)
                    << index << " " << k;
            else
                EXPECT_EQ(counts[std::size_t(k + 1)], 0) << index << " " << k;
        }
    }
    // Index 2 is kind 1, the album, and it takes all 5000 draws although artist, year and composer
    // are there too.
    EXPECT_EQ(distribution(13)[2], 5000) << "no title: always the album";
    EXPECT_EQ(distribution(14)[3], 5000) << "no title or album: always the artist";
    EXPECT_EQ(distribution(15)[0], 5000) << "only year and composer: no question";
}

// The other mixes on the same tracks: every kind the track allows, drawn
// evenly, or one kind alone, which passes over a track without it.
TEST_F(QuizEngineTest, EveryKindDrawsEvenlyAndOneKindAsksOnlyThat)
{
    std::vector<TrackSpec> tracks = fullTracks(12);
    tracks.push_back({u"T"_s, u"A"_s, u"R"_s, u"C"_s, 0}); // 12: no year
    tracks.push_back({{}, u"A"_s, u"R"_s, u"C"_s, 1999});  // 13: no title
    tracks.push_back({{}, {}, u"R"_s, u"C"_s, 1999});      // 14: no title or album
    tracks.push_back({{}, {}, {}, u"C"_s, 1999});          // 15: year and composer only
    launch(tracks);
    const std::vector<Playlist> playlists = Playlist::playlistsWithLibrary(
        plist::readFile(QFile::encodeName(libraryPath()).toStdString()).document);
    ASSERT_EQ(playlists.size(), 1u);
    const Playlist &everything = playlists.front();
    // The tracks are given by index here, in step with the numbers beside them above. Without a
    // year the composer is still drawn in this mix, unlike in the default one.
    const struct
    {
        int track;
        QuestionMix mix;
        std::vector<QuestionType> kinds; // drawn evenly; none: no question
    } cases[] = {
        {0, QuestionMix::EveryKind, {0, 1, 2, 3, 4}},
        {12, QuestionMix::EveryKind, {0, 1, 2, 4}},
        {13, QuestionMix::EveryKind, {1, 2, 3, 4}},
        // The year names the artist and the album: not asked without both.
        {14, QuestionMix::EveryKind, {2, 4}},
        {15, QuestionMix::EveryKind, {4}},
        {0, QuestionMix::Albums, {1}},
        {13, QuestionMix::Titles, {}},
        {14, QuestionMix::Years, {}},
        {15, QuestionMix::Composers, {4}},
        {12, QuestionMix::Years, {}},
    };
    for (const auto &c : cases) {
        std::vector<int> counts(6);
        for (int i = 0; i < 3000; ++i)
            ++counts[std::size_t(QuestionKind::typeForTrack(
                                     everything.tracks()[std::size_t(c.track)], everything, c.mix) +
                                 1)];
        // A track that lacks what the mix asks for gives -1 each time, so all 3000 draws land at
        // index 0.
        if (c.kinds.empty()) {
            EXPECT_EQ(counts[0], 3000) << c.track << " " << mixName(c.mix).toStdString();
            continue;
        }
        // For five kinds the share is 600 with a margin of 72, for two it is 1500 with 180.
        const double share = 3000.0 / double(c.kinds.size());
        for (QuestionType k = 0; k < 5; ++k) {
            const bool drawn = std::find(c.kinds.begin(), c.kinds.end(), k) != c.kinds.end();
            EXPECT_NEAR(counts[std::size_t(k + 1)], drawn ? share : 0.0, share * 0.12)
                << c.track << " " << mixName(c.mix).toStdString() << " kind " << k;
        }
    }
}

TEST_F(QuizEngineTest, AFileGoneAfterTheCheckIsCaughtWhereItsMovieOpens)
{
    defaults().setInteger(30, GamePreferences::numberOfQuestionsKey);
    launch(fullTracks(12));
    // The check has to be over before the file goes, so that the game still believes the file is
    // there and only opening the movie can tell.
    waitForTrackFileCheck();
    // Index 3 is id 4, whose file is removed below. The reference points into the controller's
    // current playlist, and the loop compares addresses, so it relies on currentTrack pointing
    // into that list as well.
    const Track &gone = controller().currentPlaylist()->tracks()[3];
    ASSERT_EQ(controller().trackFiles().state(gone), TrackFileState::Found);
    ASSERT_TRUE(QFile::remove(trackPath(4)));

    startQuiz();
    // Thirty questions over twelve tracks go round more than once, so the lost track has its turn
    // to be picked and passed over, without an alert.
    for (int q = 0; q < 30; ++q) {
        ASSERT_NE(progress().currentTrack, nullptr) << q;
        EXPECT_NE(progress().currentTrack, &gone) << q;
        runDelay();
        answerCorrectly();
        runFadeOut();
        m_clock.advance(1.0);
    }
    EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty());
}

TEST_F(QuizEngineTest, ASetUpBeforeTheCheckHasComeFarWaitsForIt)
{
    // Many more tracks than one set-up judges itself, one of them playable.
    std::vector<TrackSpec> tracks = fullTracks(1000);
    for (TrackSpec &track : tracks)
        track.place = TrackSpec::Missing;
    // Index 149 is "Song 150", the one track that can play and the title looked for below.
    tracks[149].place = TrackSpec::File;
    m_holdFileCheck = true;
    launch(tracks);
    // No file has been judged yet, but the quiz page opens all the same and says that it is
    // looking; the failure alert must not come this early.
    startQuiz();
    EXPECT_EQ(text("questionField"), u"Looking for your music…"_s);
    EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty());
    EXPECT_EQ(progress().currentTrack, nullptr);
    EXPECT_EQ(m_clock.live(), 1u) << "one timer, to look again";

    controller().trackFiles().setHeld(false);
    waitForTrackFileCheck();
    // Fires the timer set for looking again. The check is done by now, so this one look has to
    // find the track.
    m_clock.step();
    ASSERT_NE(progress().currentTrack, nullptr);
    EXPECT_EQ(progress().currentTrack->stringForKey("Name"), u"Song 150"_s);
    EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty());
    runDelay();
    EXPECT_TRUE(movieView()->isPlaying());
}

// A file whose sound ends long before its stated length (a truncated file,
// a lying tag): a sample that would start past the real end is never
// asked; with only such files the quiz ends in the alert, nothing heard.
TEST_F(QuizEngineTest, AQuestionIsNeverAskedOfASampleThatCannotSound)
{
    setPreferences(10, 10, 10, 2.0, 2.0);
    std::vector<TrackSpec> tracks = fullTracks(12);
    for (int id = 1; id <= 12; ++id)
        m_soundEnds[id] = id <= 6 ? 1000 : 150000; // 1 s, or 150 of the stated 200
    launch(tracks);
    waitForTrackFileCheck();
    startQuiz();
    for (int question = 0; question < 5; ++question) {
        ASSERT_NE(progress().currentTrack, nullptr) << question;
        // Skips the five characters of "Song " and reads the id, so "Song 7" gives 7.
        const int id = progress().currentTrack->stringForKey("Name").mid(5).toInt();
        EXPECT_GT(id, 6) << "a file of one second of sound";
        runDelay();
        EXPECT_LT(movieView()->movie()->time(), media::TimeValue(150 * media::kTimeScale))
            << "the sample starts where there is sound";
        answerWrongly();
        runFadeOut();
        m_clock.advance(1.0);
    }

    // The old interface goes before launch builds the next; make_unique alone would have two of
    // them alive for a moment.
    m_interface.reset();
    for (int id = 1; id <= 12; ++id)
        m_soundEnds[id] = 1000;
    // The first quiz opened movies too, so the count starts afresh for the second launch.
    m_opens = 0;
    launch(tracks);
    waitForTrackFileCheck();
    controller().startQuiz(nullptr);
    // The list covers the whole test, so a size of 1 also says that the first quiz brought no
    // alert.
    ASSERT_EQ(shown(PanelRecord::Kind::Alert).size(), 1u);
    EXPECT_EQ(shown(PanelRecord::Kind::Alert)[0].title, u"Could not find any music."_s);
    EXPECT_EQ(m_opens, 5) << "five failed picks";
    EXPECT_FALSE(movieView()->isPlaying());
}

TEST_F(QuizEngineTest, ALibraryWhoseFilesAreAllGoneEndsInTheAlertAfterTheCheck)
{
    std::vector<TrackSpec> tracks = fullTracks(300);
    for (TrackSpec &track : tracks)
        track.place = TrackSpec::Missing;
    m_holdFileCheck = true;
    launch(tracks);
    // With the check held the quiz page appears, so the helper's page check passes. The alert and
    // the way back to the settings come only once the files are judged.
    startQuiz();
    EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty()) << "not before the files are judged";
    controller().trackFiles().setHeld(false);
    waitForTrackFileCheck();
    QCoreApplication::processEvents(); // the check's word reaches the controller
    const double checked = m_clock.now();
    m_clock.step();
    // A timer fires no sooner than 0.1 ms; the poll would wait 100 ms.
    EXPECT_NEAR(m_clock.now(), checked, 0.001) << "told when the check ends, not at the next poll";
    ASSERT_EQ(shown(PanelRecord::Kind::Alert).size(), 1u);
    EXPECT_EQ(shown(PanelRecord::Kind::Alert)[0].title, u"Could not find any music."_s);
    EXPECT_EQ(page(), u"GameSettings"_s);
    EXPECT_EQ(m_clock.live(), 0u);
}

struct NoMusicCase
{
    const char *label;
    bool onlyYearAndComposer; // the one playable track offers no question
};

class NoMusicTest : public QuizEngineTest, public ::testing::WithParamInterface<NoMusicCase>
{
};

TEST_P(NoMusicTest, FiveFailedAttemptsEndInTheAlertAndTheSettings)
{
    std::vector<TrackSpec> tracks = fullTracks(12);
    // Starts at 1, so only the first track keeps its file. It is then made useless in one of two
    // ways: no question can be asked of it, or its movie does not open.
    for (std::size_t i = 1; i < tracks.size(); ++i)
        tracks[i].place = TrackSpec::Missing;
    if (GetParam().onlyYearAndComposer)
        tracks[0] = {{}, {}, {}, u"Composer 1"_s, 1981};
    else
        m_brokenTracks.insert(1);
    launch(tracks);
    // Counted from here because movies may already have been opened before the quiz is started.
    const int opensBefore = m_opens;
    controller().startQuiz(nullptr);

    const auto alerts = shown(PanelRecord::Kind::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, u"Could not find any music."_s);
    EXPECT_EQ(alerts[0].message,
              u"Tonrix was unable to locate any music to play. Please verify that your iTunes "
              "music library is accessible."_s);
    EXPECT_EQ(alerts[0].buttons, QStringList{u"OK"_s});
    EXPECT_EQ(page(), u"GameSettings"_s);
    EXPECT_EQ(text("questionField"), QString());
    EXPECT_EQ(m_clock.live(), 0u) << "no timer is pending";
    // An attempt whose picks all miss the one playable track opens nothing.
    EXPECT_LE(m_opens - opensBefore, 5);
    // A movie the backend refuses is not counted, so for the broken track zero is right. The track
    // with only a year and a composer does open, and must be opened at least once before it is
    // given up.
    EXPECT_GE(m_opens - opensBefore, GetParam().onlyYearAndComposer ? 1 : 0);
    EXPECT_EQ(movieView()->movie(), nullptr) << "no movie of a refused track is kept";
    // Plenty of time for a forgotten timer to fire and take the game off the settings page.
    m_clock.advance(100.0);
    EXPECT_EQ(page(), u"GameSettings"_s);
    EXPECT_EQ(progress().answeredQuestions, 0);
}

INSTANTIATE_TEST_SUITE_P(Causes, NoMusicTest,
                         ::testing::Values(NoMusicCase{"MovieDoesNotOpen", false},
                                           NoMusicCase{"OnlyYearAndComposer", true}),
                         [](const auto &info) { return std::string(info.param.label); });

struct UnplayableQuizCase
{
    const char *label;
    TrackSpec::Place place;
    qint64 totalTime; // under the minimum of 10 s: the files are there, but too short
};

// Two large playlists that cannot play for different reasons: the files are gone, or they are
// there and each is a second under the minimum.
class UnplayableQuizTest : public QuizEngineTest,
                           public ::testing::WithParamInterface<UnplayableQuizCase>
{
};

// Once the check has judged every file, a large playlist of which no track
// can play is known at once: the alert comes without a pick per track for
// each of the ten tries, which would cost a long pause on the event loop.
TEST_P(UnplayableQuizTest, IsKnownWithoutPickingItsTracks)
{
    constexpr std::size_t size = 5000;
    std::vector<TrackSpec> tracks = fullTracks(int(size));
    for (TrackSpec &track : tracks) {
        track.place = GetParam().place;
        track.totalTime = GetParam().totalTime;
    }
    launch(tracks);
    waitForTrackFileCheck();
    // The test counts look-ups of file states instead of measuring time, so its result does not
    // depend on how fast the machine is.
    const std::size_t lookupsBefore = controller().trackFiles().stateLookups();
    controller().startQuiz(nullptr);

    ASSERT_EQ(shown(PanelRecord::Kind::Alert).size(), 1u);
    EXPECT_EQ(shown(PanelRecord::Kind::Alert)[0].title, u"Could not find any music."_s);
    EXPECT_EQ(page(), u"GameSettings"_s);
    EXPECT_EQ(m_opens, 0);
    // One pass over the playlist at most (and the loudness warm-up's few
    // once the settings page is back), where picking costs ten.
    EXPECT_LT(controller().trackFiles().stateLookups() - lookupsBefore, 2 * size);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnplayableQuizTest,
    ::testing::Values(UnplayableQuizCase{"FilesAllGone", TrackSpec::Missing, 200000},
                      UnplayableQuizCase{"FilesAllTooShort", TrackSpec::File, 9000}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(QuizEngineTest, MissingSoundOutputIsReportedOnceAfterTheSettingsPage)
{
    // Set before launch, so the game starts without a sound output. The cast holds because the
    // fixture built the scoped backend around a SilentBackend.
    static_cast<media::SilentBackend &>(m_scopedBackend.get())
        .setSoundOutputAvailable(false, u"Could not connect to the sound server"_s);
    launch(fullTracks(12));
    auto alerts = shown(PanelRecord::Kind::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    expectNoSoundAlert(alerts[0], u"Could not connect to the sound server"_s);
    // Going back to the settings page must not bring the alert a second time.
    controller().setupQuiz(nullptr);
    EXPECT_EQ(shown(PanelRecord::Kind::Alert).size(), 1u);
}

// A sound device that stops opening in the middle of the quiz (the media
// layer tells the game once per change, from inside the movie call that
// needed it): the no-sound alert with the sound system's reason, the game
// waiting paused behind it, and the quiz going on silently afterwards.
TEST_F(QuizEngineTest, ALostSoundDeviceIsToldOnceAndTheQuizGoesOn)
{
    auto &backend = static_cast<media::SilentBackend &>(m_scopedBackend.get());
    launch(fullTracks(12));
    startQuiz();
    m_clock.advance(0.5);
    // 0.5 s of the 2 s delay are gone, so about 1.5 s are left. The same amount has to be there
    // after the alert.
    const double delayLeft = pending().fireDate - m_clock.now();
    int sheets = 0;
    bool pausedBehindTheAlert = false;
    // Called while the alert is open. It notes that the pause button stands at Resume and lets
    // five minutes go by, in which a game that was not paused would play itself to the end.
    m_responder.setBeforeSheet([&](QWidget *) {
        ++sheets;
        pausedBehindTheAlert = platform::tag(pauseButton()) == 1;
        m_clock.advance(300.0); // long enough for the whole quiz to run out
    });

    // Stands in for the media layer's report from the middle of a movie call. The alert may not
    // open there, so the game puts it off until runPending lets the waiting work run.
    backend.soundOutputChanged(u"Connection to the sound server lost"_s);
    EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty()) << "not from inside the movie call";
    m_clock.runPending();
    auto alerts = shown(PanelRecord::Kind::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    expectNoSoundAlert(alerts[0], u"Connection to the sound server lost"_s);
    EXPECT_FALSE(alerts[0].message.contains(u"start Tonrix again"_s))
        << "the sound comes back by itself";
    EXPECT_TRUE(pausedBehindTheAlert);
    EXPECT_EQ(pauseButton()->text(), u"Pause"_s);
    EXPECT_EQ(pending().kind, AppController::SampleTimerKind::QuestionDelay);
    EXPECT_NEAR(pending().fireDate - m_clock.now(), delayLeft, 1e-6)
        << "the question delay goes on with the time it had left";

    // The quiz plays on without sound, and nothing more is told.
    runDelay();
    runFadeIn();
    answerCorrectly();
    runFadeOut();
    m_clock.advance(1.0);
    EXPECT_EQ(progress().answeredQuestions, 1);
    EXPECT_EQ(page(), u"Quiz"_s);

    // Back and gone again before the event loop told anything: nothing to tell.
    backend.soundOutputChanged({});
    // Only the state at the time of telling counts. The last report says the sound is back, so
    // runPending finds nothing to show.
    backend.soundOutputChanged(u"Device unplugged"_s);
    backend.soundOutputChanged({});
    m_clock.runPending();
    EXPECT_EQ(shown(PanelRecord::Kind::Alert).size(), 1u);

    // Gone again after it came back: told again.
    backend.soundOutputChanged(u"Device unplugged"_s);
    m_clock.runPending();
    alerts = shown(PanelRecord::Kind::Alert);
    ASSERT_EQ(alerts.size(), 2u);
    expectNoSoundAlert(alerts[1], u"Device unplugged"_s);
    // The callback ran once for each of the two alerts, and no other sheet came between them.
    EXPECT_EQ(sheets, 2);
    runDelay();
    runFadeIn();
    answerWrongly();
    runFadeOut();
    m_clock.advance(1.0);
    EXPECT_EQ(progress().answeredQuestions, 2);
}

// --- The ways in and out of a quiz -------------------------------------------

TEST_F(QuizEngineTest, ShortcutsWorkWhileTheSelectorHasTheKeyboard)
{
    launch(fullTracks(12));
    QMainWindow &window = interface().mainWindow();
    window.show();
    window.activateWindow();
    // Shortcuts and the keyboard focus need an active window, so the test waits for the window
    // system to make it one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *hallOfFameItem = window.findChild<QAction *>(u"actionHallOfFame"_s);
    ASSERT_NE(hallOfFameItem, nullptr);

    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(page(), u"Quiz"_s);
    EXPECT_FALSE(hallOfFameItem->isEnabled()) << "no way to the hall of fame but ending the game";
    // The menu item is disabled, but the call can still be made directly, and it must leave the
    // running quiz alone.
    controller().showHallOfFame(nullptr);
    EXPECT_EQ(page(), u"Quiz"_s);
    runDelay();
    // The keys below are sent to the selector, so it has to be shown that it really is the widget
    // with the focus.
    ASSERT_TRUE(selector()->hasFocus());

    QTest::keyClick(selector(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(platform::tag(pauseButton()), 1);
    QTest::keyClick(selector(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(platform::tag(pauseButton()), 0);
    // Escape as well, the key a player tries first.
    QTest::keyClick(selector(), Qt::Key_Escape);
    EXPECT_EQ(platform::tag(pauseButton()), 1);
    EXPECT_TRUE(selector()->gameControllerHidden()) << "paused";
    QTest::keyClick(selector(), Qt::Key_Escape);
    EXPECT_EQ(platform::tag(pauseButton()), 0);
    EXPECT_FALSE(selector()->gameControllerHidden()) << "running again";
    QTest::keyClick(selector(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(progress().answeredQuestions, 0) << "no new quiz over a running one";
    QTest::keyClick(selector(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(page(), u"HallOfFame"_s);
    EXPECT_TRUE(hallOfFameItem->isEnabled());
    EXPECT_EQ(m_clock.live(), 0u);
    // The same shortcut depends on the page: on the settings page it started a quiz, from the hall
    // of fame it goes to the settings first.
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(page(), u"GameSettings"_s) << "a new game from the hall of fame";
}

// The game menu names every shortcut, and offers only what can be done on
// the page shown.
TEST_F(QuizEngineTest, GameMenuShowsTheShortcutsAndWhatCanBeDone)
{
    launch(fullTracks(12));
    QMainWindow &window = interface().mainWindow();
    auto *menu = window.findChild<QMenu *>(u"gameMenu"_s);
    ASSERT_NE(menu, nullptr);
    QStringList items;
    // Writes each item as its text, a blank and its shortcut. An item without a shortcut so ends
    // in a blank, which the expected list repeats.
    for (QAction *action : menu->actions())
        items << (action->isSeparator() ? u"---"_s
                                        : action->text() + u' ' + action->shortcut().toString());
    EXPECT_EQ(items, (QStringList{u"New Game Ctrl+N"_s, u"New Party Game… Ctrl+Shift+N"_s,
                                  u"Pause Ctrl+P"_s, u"End Game Ctrl+E"_s, u"---"_s,
                                  u"Hall of Fame "_s, u"Statistics… "_s, u"Choose Library… "_s,
                                  u"---"_s, u"Quit Tonrix Ctrl+Q"_s}));
    // One sign for each item in menu order, separators left out: new game, party game, pause, end
    // game, hall of fame, statistics, library, quit.
    const auto enabled = [&] {
        QString states;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                states += action->isEnabled() ? u'+' : u'-';
        return states;
    };
    EXPECT_EQ(enabled(), u"++--++++"_s) << "settings page";
    // And what is not offered looks so: each item's brightest text,
    // Pause and End Game (items 2 and 3) dim beside New Game.
    const auto brightness = [menu] {
        // The menu is not opened: it is given its size and painted into an image, and the test
        // then reads the pixels of each item.
        menu->adjustSize();
        const QImage image = menu->grab().toImage();
        std::vector<double> brightest;
        // Separators are kept here, so the positions match those of actions(): 0 is New Game, 2 is
        // Pause and 3 is End Game.
        for (QAction *action : menu->actions()) {
            const QRect item = menu->actionGeometry(action);
            double most = 0.0;
            for (int y = item.top(); y <= item.bottom(); ++y)
                for (int x = item.left(); x <= item.right(); ++x)
                    most = std::max(most, double(image.pixelColor(x, y).valueF()));
            brightest.push_back(most);
        }
        return brightest;
    };
    // Hides the fixture's shown() for the rest of this test, so the panels cannot be listed by
    // that name here.
    std::vector<double> shown = brightness();
    EXPECT_LT(shown[2], shown[0] * 0.7) << "Pause looks disabled";
    EXPECT_LT(shown[3], shown[0] * 0.7) << "End Game looks disabled";
    startQuiz();
    // During a quiz only pause, end game and quit are left.
    EXPECT_EQ(enabled(), u"--++---+"_s) << "quiz page";
    shown = brightness();
    EXPECT_LT(shown[0], shown[2] * 0.7) << "New Game looks disabled";
    // Pausing also changes the menu item's text. The game is then ended while still paused, so the
    // last check shows that the text goes back with the next quiz.
    pause();
    EXPECT_EQ(menu->actions().at(2)->text(), u"Resume"_s);
    controller().endGame(nullptr);
    EXPECT_EQ(enabled(), u"++--++++"_s) << "hall of fame page";
    startQuiz();
    EXPECT_EQ(menu->actions().at(2)->text(), u"Pause"_s) << "a new game starts unpaused";
}

// --- What the player sees -----------------------------------------------------

TEST_F(QuizEngineTest, QuizPagePictures)
{
    // Mostly takes pictures for a person to look at, in the states question, wrong, correct and
    // paused.
    launch(fullTracks(12));
    QMainWindow &window = interface().mainWindow();
    window.resize(900, 700);
    window.show();
    startQuiz();
    runDelay();
    runFadeIn();
    m_clock.advance(3.0);
    snapshot(u"quiz-question"_s);
    answerWrongly();
    snapshot(u"quiz-wrong"_s);
    runFadeOut();
    m_clock.advance(1.0);
    runDelay();
    // Answers early in the fade-in of the second question, where the sound has only begun to rise.
    m_clock.advance(0.3);
    answerCorrectly();
    snapshot(u"quiz-correct"_s);
    pause();
    snapshot(u"quiz-paused"_s);
    // Four line breaks part the five facts about the song played last.
    EXPECT_EQ(text("lastSongPlayedField").count(u'\n'), 4) << "five facts, one a line";
}

// --- Monkey -----------------------------------------------------------------

TEST_F(QuizEngineTest, MonkeyKeepsTheCycleSound)
{
    // The random test checks no fixed course. After each random action it checks rules that have
    // to hold in any state.
    std::vector<TrackSpec> tracks = fullTracks(14);
    tracks[13] = {{}, {}, {}, u"Composer 14"_s, 1994}; // offers no question
    launch(tracks);
    // Short quizzes, so that sequences reach their end.
    defaults().setInteger(2, GamePreferences::numberOfQuestionsKey);
    // Points enough to enter the default hall of fame now and then.
    setPreferences(3, 30, 4, 0.4, 0.4);

    // 120000 steps in all, in one running game: the hall of fame and the tracks heard carry over
    // from one sequence to the next.
    const int sequences = 2000;
    const int stepsPerSequence = 60;
    for (int sequence = 0; sequence < sequences; ++sequence) {
        // The seed comes from the sequence number alone, and no draw below depends on the state of
        // the game, so a sequence named in a failure makes the same choices again.
        std::mt19937 random(std::uint32_t(sequence) * 7919u + 17u);
        // Seeds the game's own random numbers separately from the monkey's. The remainders keep
        // the two seeds within 0 to 31327 and 0 to 30080.
        RandomSeed(sequence % 31328, (sequence * 13) % 30081);
        m_brokenTracks.clear();
        const auto pick = [&random](int n) { return int(random() % std::uint32_t(n)); };

        controller().setupQuiz(nullptr);
        controller().startQuiz(nullptr);
        for (int step = 0; step < stepsPerSequence; ++step) {
            // These three are taken before the action, to tell afterwards how many questions it
            // could have judged at most.
            const int answeredBefore = progress().answeredQuestions;
            const bool openBefore = progress().currentTrack != nullptr;
            const int opensBefore = m_opens;
            const int action = pick(10);
            // Two actions in ten answer and three let time pass; the other five pause, end or
            // start a game, break a track or fire one timer. Many answers meet a closed selector,
            // which is wanted too.
            switch (action) {
            case 0:
            case 1:
                answer(pick(5));
                break;
            case 2:
                if (page() == u"Quiz"_s)
                    pause();
                break;
            case 3:
                // One chance in four, so that ending the game does not cut most sequences short.
                if (pick(4) == 0)
                    controller().endGame(nullptr);
                break;
            case 4:
                if (page() != u"Quiz"_s) {
                    controller().setupQuiz(nullptr);
                    controller().startQuiz(nullptr);
                }
                break;
            case 5:
                // Tracks break one after another, and once more than twelve are broken all are
                // mended. So the quiz runs short of music now and then, but not for the rest of a
                // sequence.
                m_brokenTracks.insert(1 + pick(14));
                if (m_brokenTracks.size() > 12)
                    m_brokenTracks.clear();
                break;
            case 6:
                // A paused game keeps its timer in the distant future. Stepping to that one would
                // carry the clock there, so only timers that are really due soon are fired.
                if (m_clock.live() > 0 && m_clock.nextDueTime() < 1e9)
                    m_clock.step();
                break;
            default:
                m_clock.advance(std::uniform_real_distribution<double>(0.0, 3.0)(random));
                break;
            }

            const std::string where =
                "sequence " + std::to_string(sequence) + " step " + std::to_string(step);
            // The question cycle lives on a single timer, whichever phase it is in. A second one
            // would mean that two phases run at once.
            ASSERT_LE(m_clock.live(), 1u) << where;
            ASSERT_EQ(progress().answeredQuestions, progress().answeredCorrectly +
                                                        progress().answeredIncorrectly +
                                                        progress().unansweredQuestions)
                << where;
            // An action may judge the question that was open before it and one more for each movie
            // opened during it. Anything above that means that one question was counted twice.
            ASSERT_LE(progress().answeredQuestions - answeredBefore,
                      (m_opens - opensBefore) + (openBefore ? 1 : 0))
                << where << ": a question judged twice";
            ASSERT_LE(progress().answeredQuestions, progress().totalQuestions) << where;
            // No right answer wins more than the 30 points set above.
            ASSERT_LE(progress().score, 30 * progress().answeredCorrectly) << where;
            if (selector()->enabled()) {
                ASSERT_NE(progress().currentTrack, nullptr)
                    << where << ": a judged question open to answers";
            }
        }
    }
    // The sequences reached the ends of quizzes and the failure to find music.
    EXPECT_GT(shown(PanelRecord::Kind::Sheet).size(), 10u);
    EXPECT_GE(shown(PanelRecord::Kind::Alert).size(), 5u);
}

// --- Reaching the quiz's neighbours ---------------------------------------

TEST_F(QuizEngineTest, HallOfFameIsClosedUntilTheSettingsPageAppears)
{
    // Does what launch does but without the five seconds that follow, so that the welcome page is
    // still there to look at.
    writeLibrary(fullTracks(12));
    m_interface = std::make_unique<MainInterface>();
    controller().applicationDidFinishLaunching(nullptr);
    ASSERT_EQ(page(), u"Welcome"_s);
    auto *item = widget<QAction>("actionHallOfFame");
    EXPECT_FALSE(item->isEnabled());
    // Neither the menu nor a direct call leaves the welcome page, so no game
    // can start before the hand-over and be thrown off its page by it.
    item->trigger();
    controller().showHallOfFame(nullptr);
    EXPECT_EQ(page(), u"Welcome"_s);
    m_clock.advance(5.0);
    EXPECT_EQ(page(), u"GameSettings"_s);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(page(), u"HallOfFame"_s);
}

TEST_F(QuizEngineTest, AboutPanelHoldsARunningGame)
{
    launch(fullTracks(12));
    startQuiz();
    runDelay();
    runFadeIn();
    m_clock.advance(3.0);
    ASSERT_EQ(counter(), 7);
    QWidget *about = &interface().aboutBoxPanel();
    int sheets = 0;
    // Time passes only behind the about panel. If the game ran on there, the quiz would end, and a
    // name sheet for its score would raise the count to two.
    m_responder.setBeforeSheet([&](QWidget *sheet) {
        ++sheets;
        if (sheet == about)
            m_clock.advance(300.0); // long enough for the whole quiz to run out
    });
    controller().showAboutBox(nullptr);
    EXPECT_EQ(sheets, 1) << "no name sheet over the about panel";
    EXPECT_EQ(progress().answeredQuestions, 0);
    EXPECT_EQ(counter(), 7);
    // The game goes on from where it was, running.
    EXPECT_EQ(pauseButton()->text(), u"Pause"_s);
    EXPECT_TRUE(selector()->enabled());
    // The pause fell right after a step, so the next one comes a full second later and takes the
    // counter to 6, the points the answer then wins.
    m_clock.advance(1.0);
    EXPECT_EQ(counter(), 6);
    answerCorrectly();
    EXPECT_EQ(progress().score, 6);

    // A paused game stays paused behind the panel and after it.
    m_clock.advance(2.0);
    pause();
    // The due time of a timer put off by the pause. If closing the panel had resumed the game, it
    // would be a near moment again.
    const double due = pending().fireDate;
    controller().showAboutBox(nullptr);
    EXPECT_EQ(pauseButton()->text(), u"Resume"_s);
    EXPECT_EQ(pending().fireDate, due);
    EXPECT_EQ(progress().answeredQuestions, 1);
}

} // namespace
