// One whole quiz as the player has it: tone tracks made with the ffmpeg tool,
// a library file beside them, the real clock and the real media layer (heard
// through SDL's dummy driver), answers typed on the answer selector and the
// name sheet answered at the end. Every wait is for an outcome, with a
// generous limit, so a busy machine only makes the test slower.
#include "Source/AppController.h"
#include "Source/halloffame/HallOfFameController.h"
#include "Source/interface/GameSelector.h"
#include "Source/interface/LEDBar.h"
#include "Source/interface/MainInterface.h"
#include "Source/music/MusicLibrary.h"
#include "Source/quiz/Random.h"
#include "Source/startup/GamePreferences.h"
#include "tests/source/QtPrinters.h"

#include "tests/support/GameTestHome.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/ToneSongs.h"

#include "media/Loudness.h"
#include "media/MediaModule.h"
#include "media/Movie.h"
#include "platform/Application.h"
#include "platform/Documents.h"
#include "platform/PanelResponder.h"
#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::PanelRecord;
using platform::UserDefaults;

namespace {

// A real movie with a record of what the game asked of it.
class RecordingMovie final : public media::Movie
{
public:
    // Member order matters here: m_inner is declared above path, so it is moved in first. It must
    // not be null, since every forwarding call below dereferences it; openMovie() wraps only a
    // movie that did open.
    RecordingMovie(std::shared_ptr<media::Movie> inner, QString path)
        : m_inner(std::move(inner)), path(std::move(path))
    {
    }

    media::TimeValue timeScale() const override { return m_inner->timeScale(); }
    media::TimeValue duration() const override { return m_inner->duration(); }
    media::TimeValue time() const override { return m_inner->time(); }
    // Noted before it is passed on, in units of media::kTimeScale per second. The quiz test
    // expects exactly one entry per question, the start position, so a second seek during a
    // question would fail it.
    void setTime(media::TimeValue time) override
    {
        times.push_back(time);
        m_inner->setTime(time);
    }
    media::Volume volume() const override { return m_inner->volume(); }
    void setVolume(media::Volume volume) override
    {
        volumes.push_back(volume);
        m_inner->setVolume(volume);
    }
    void start() override
    {
        ++starts;
        m_inner->start();
    }
    // The inner movie is asked before it is stopped, because afterwards it would no longer report
    // playing. A stop on a movie that has already fallen silent is therefore not counted, and a
    // count above zero proves that the game cut off running sound.
    void stop() override
    {
        if (m_inner->isPlaying())
            ++stopsWhilePlaying;
        m_inner->stop();
    }
    bool isPlaying() const override { return m_inner->isPlaying(); }
    QString codec() const override { return m_inner->codec(); }
    int sampleRate() const override { return m_inner->sampleRate(); }
    int channels() const override { return m_inner->channels(); }

protected:
    // The game sets the gain on this wrapper, whose Movie base keeps it. The inner movie makes the
    // sound, so the gain has to be handed on here or it would never be heard.
    void loudnessGainChanged() override { m_inner->setLoudnessGain(loudnessGain()); }

private:
    std::shared_ptr<media::Movie> m_inner;

public:
    const QString path;
    // Kept in call order, as are the volumes: the tests read front() as the start position or
    // first volume and back() as the latest volume.
    std::vector<media::TimeValue> times; // every setTime
    std::vector<media::Volume> volumes;  // every setVolume
    int starts = 0;
    int stopsWhilePlaying = 0;
    // What the test saw while the movie view reported playing.
    bool seenPlaying = false;
    // The largest time() seen while the view played, or -1 before the first sighting. A value
    // above times.front() shows that the position really moved on, which a playing flag alone
    // would not.
    media::TimeValue furthestHeard = -1;
};

// The real FFmpeg and SDL backend, loaded as the game loads it, its movies
// recorded.
class RecordingBackend final : public media::MediaBackend
{
public:
    // A failed open goes back to the game unchanged, with its error, and leaves no record. On
    // success the caller gets the wrapper in place of the real movie, and `opened` shares
    // ownership of it.
    media::OpenResult openMovie(const QString &path) override
    {
        media::OpenResult result = m_real->openMovie(path);
        if (result.movie) {
            auto movie = std::make_shared<RecordingMovie>(std::move(result.movie), path);
            opened.push_back(movie);
            result.movie = movie;
        }
        return result;
    }
    media::OutputDescription output() const override { return m_real->output(); }
    bool soundOutputAvailable() const override { return m_real->soundOutputAvailable(); }
    media::LoudnessMeter loudnessMeter() const override { return m_real->loudnessMeter(); }
    void setSoundOutputHandler(media::SoundOutputHandler handler) override
    {
        m_real->setSoundOutputHandler(std::move(handler));
    }

    // One entry per successful open, in order. The shared ownership keeps each record readable
    // after the game has moved on to its next movie, so the tests can hold plain RecordingMovie
    // pointers across questions.
    std::vector<std::shared_ptr<RecordingMovie>> opened;

private:
    // Loaded while the object is being constructed, so the forwarding calls never meet a null
    // backend.
    std::unique_ptr<media::MediaBackend> m_real = loadRealBackend();

    static std::unique_ptr<media::MediaBackend> loadRealBackend()
    {
        // A failed load throws out of the fixture's construction, so the test fails with the
        // loader's own message before any game code runs.
        media::LoadedBackend loaded = media::loadBackend();
        if (!loaded.backend)
            throw std::runtime_error(loaded.error.toStdString());
        // The explicit move is needed: `loaded.backend` is a member of a local, which a return
        // statement does not move by itself, and a unique_ptr cannot be copied.
        return std::move(loaded.backend);
    }
};

// One row describes both the tone file to make and its entry in the library, so what the game
// reads about a track agrees with what it plays.
struct ToneTrack
{
    QString file; // below the music folder; spaces and accents, so Locations need encoding
    int seconds;
    int frequency;
    QStringList encoding;
    QString name, album, artist, composer;
    int year;
};

std::vector<ToneTrack> toneTracks()
{
    // The first string of each row is the file extension; the rest are the ffmpeg arguments that
    // choose the codec and, for the lossy ones, the bit rate.
    const QStringList formats[] = {
        {u"mp3"_s, u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s},
        {u"m4a"_s, u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"96k"_s},
        {u"flac"_s, u"-c:a"_s, u"flac"_s},
    };
    std::vector<ToneTrack> tracks;
    // The formats take turns, four files of each. Track 1 is "Tönë Ärtist 1/Säng #1 & Co.mp3", 9
    // seconds at 260 Hz, from 1981. As the lengths also turn over every three tracks, MP3s last 9
    // seconds, AAC files 10 and FLAC files 8.
    for (int i = 1; i <= 12; ++i) {
        const QStringList &format = formats[(i - 1) % 3];
        const QString n = QString::number(i);
        tracks.push_back({u"Tönë Ärtist %1/Säng #%1 & Co.%2"_s.arg(n, format.first()), 8 + i % 3,
                          220 + 40 * i, format.mid(1), u"Säng %1"_s.arg(n), u"Album & %1"_s.arg(n),
                          u"Artist %1"_s.arg(n), u"Composer %1"_s.arg(n), 1980 + i});
    }
    return tracks;
}

// Each test gets a test home, quick game settings and the recording backend, then builds its own
// MainInterface once its music is in place. A timer notes what the movie view plays while the test
// waits.
class RealQuizTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        GameTestHome::installGameDefaults();

        // Short times keep a question to a few seconds: a 2-second sample that starts no earlier
        // than second 1 and leaves 1 second at the end. Four fade steps over a full volume of 256
        // give the 64 per step that the volume checks expect. Playlist 1 is the one writeLibrary()
        // creates.
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        defaults.setInteger(2, GamePreferences::musicSampleTimeKey);
        defaults.setInteger(1, GamePreferences::musicSampleStartTimeKey);
        defaults.setInteger(1, GamePreferences::musicSampleEndTimeKey);
        defaults.setObject(0.2, GamePreferences::musicFadeInTimeKey);
        defaults.setInteger(4, GamePreferences::musicFadeStepsKey);
        defaults.setObject(0.2, GamePreferences::musicFadeOutTimeKey);
        defaults.setInteger(4, GamePreferences::maxPointsPerQuestionKey);
        defaults.setInteger(1, GamePreferences::selectedPlaylistIDKey);
        defaults.setObject(u"Ann"_s, GamePreferences::lastHallOfFameNameKey);
        // A short list for three questions, so a score of a few points enters.
        defaults.setObject(QVariantMap{{u"1-3"_s, QVariantList{QVariantMap{{u"Name"_s, u"Cy"_s},
                                                                           {u"Score"_s, 1}}}}},
                           GamePreferences::hallOfFameKey);

        // The timer starts before any interface exists; movieView() answers null until then and
        // the tick does nothing.
        QObject::connect(&m_watch, &QTimer::timeout, [this] { watchMovieView(); });
        m_watch.start(10);
    }

    // The watch stops first, so no tick can look into an interface that is being taken down. If
    // the test has already let the interface go, the reset does nothing.
    void TearDown() override
    {
        m_watch.stop();
        m_interface.reset();
    }

    QString libraryPath() const
    {
        return m_home.filePath(u"Music/iTunes/iTunes Music Library.xml"_s);
    }
    QString musicFolder() const { return m_home.filePath(u"Music/iTunes/iTunes Media"_s); }

    // The tracks' files, made in parallel, and the library naming them in
    // one master playlist with id 1.
    void writeLibrary(const std::vector<ToneTrack> &tracks)
    {
        // Every file is made in stereo: "-ac 2" is put in front of the track's own encoding
        // arguments.
        std::vector<tonesongs::Song> songs;
        for (const ToneTrack &track : tracks) {
            songs.push_back({.path = musicFolder() + u'/' + track.file,
                             .frequency = track.frequency,
                             .seconds = double(track.seconds),
                             .encoding = QStringList{u"-ac"_s, u"2"_s} + track.encoding});
        }
        // tonesongs::make() returns an empty string on success and otherwise a text saying what
        // failed. The ASSERT needs a void function and leaves only this one; the calling test
        // carries on with the failure recorded.
        const QString failed = tonesongs::make(songs);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

        std::vector<testlibrary::Track> entries;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const ToneTrack &t = tracks[i];
            // Both spellings the library uses for local files, percent-encoded.
            const QByteArray encoded =
                QUrl::toPercentEncoding(musicFolder() + u'/' + t.file, QByteArrayLiteral("/"));
            const QString location =
                (i % 2 ? u"file://localhost"_s : u"file://"_s) + QString::fromLatin1(encoded);
            // The library states lengths in milliseconds, so a 9-second track is entered as 9000.
            entries.push_back(
                {t.name, t.album, t.artist, t.composer, t.year, t.seconds * 1000, location});
        }
        testlibrary::writeFile(libraryPath(),
                               testlibrary::libraryXml(entries, {{u"Tones"_s, 1, true}}).toUtf8());
    }

    // Finds a child of the main window by its object name. A missing one is reported by name
    // through EXPECT, as ASSERT cannot be used in a function that returns a value, and null is
    // returned; text() and page() use the result directly and rely on the name existing.
    template <typename Widget> Widget *widget(const char *name)
    {
        auto *found = m_interface->mainWindow().findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    AppController &controller() { return m_interface->controller(); }
    GameSelector *selector() { return widget<GameSelector>("gameSelector"); }
    QString text(const char *label) { return widget<QLabel>(label)->text(); }
    QString page()
    {
        return platform::selectedTabViewItemIdentifier(widget<QStackedWidget>("tabView"));
    }
    media::MovieView *movieView()
    {
        return m_interface ? m_interface->mainWindow().findChild<media::MovieView *>(u"movieView"_s)
                           : nullptr;
    }
    // Null when there is no interface, no view, or no recorded movie in the view. The plain
    // pointer stays usable after the view changes movies, because the backend's `opened` list
    // shares ownership.
    RecordingMovie *shownMovie()
    {
        media::MovieView *view = movieView();
        return view ? dynamic_cast<RecordingMovie *>(view->movie().get()) : nullptr;
    }

    // What the movie view reports while it plays, looked at every 10 ms.
    void watchMovieView()
    {
        // Samples count only while the view reports playing, so the position of a movie that is
        // loaded but silent is never taken for sound. The timer fires only when the event loop
        // runs, which in these tests is mostly inside waitFor().
        media::MovieView *view = movieView();
        RecordingMovie *movie = shownMovie();
        if (!view || !movie || !view->isPlaying())
            return;
        movie->seenPlaying = true;
        movie->furthestHeard = std::max(movie->furthestHeard, movie->time());
    }

    // Runs the event loop until `condition` holds; false after `seconds`.
    static bool waitFor(const std::function<bool()> &condition, double seconds = 20.0)
    {
        // The condition is tested before any waiting, so one that already holds returns at once.
        // The limit is in milliseconds: the default 20.0 becomes 20000.
        return QTest::qWaitFor(condition, int(seconds * 1000));
    }

    // Moves the highlight with the arrow keys to `row` and presses Return.
    void typeAnswer(int row)
    {
        // Reaching row 2 from no highlight takes three presses: rows 0, 1, 2. The bottom row of
        // five needs five, so six presses are enough for any row and still end the loop if the
        // highlight never arrives.
        GameSelector *answers = selector();
        // A new question has no highlight: the first Down puts it on the top row.
        for (int presses = 0; answers->highlightedRow() != row && presses < 6; ++presses)
            QTest::keyClick(answers, Qt::Key_Down);
        // Checked before Return, so a highlight that went astray fails here instead of being
        // judged as an answer.
        ASSERT_EQ(answers->highlightedRow(), row);
        QTest::keyClick(answers, Qt::Key_Return);
    }

    // The cast holds because m_scopedBackend is constructed with a RecordingBackend below.
    RecordingBackend &backend() { return static_cast<RecordingBackend &>(m_scopedBackend.get()); }

    std::vector<PanelRecord> shown(PanelRecord::Kind kind) const
    {
        return shownPanels(m_responder, kind);
    }

    // Members are built in this order and destroyed in reverse, so the home is there before the
    // backend and the interface and goes after them.
    GameTestHome m_home;
    platform::PanelResponder m_responder;
    media::ScopedBackend m_scopedBackend{std::make_unique<RecordingBackend>()};
    QTimer m_watch;
    // Declared last so it goes first: no movie outlives the backend.
    std::unique_ptr<MainInterface> m_interface;
};

// SIGTERM and SIGINT reach the game while it plays sound: the sound library
// takes neither for itself.
TEST_F(RealQuizTest, TerminationSignalsReachAGamePlayingSound)
{
    writeLibrary(toneTracks());
    std::vector<int> received;
    // The handler writes to a local of this test; the one installed at the end replaces it and no
    // longer refers to that local.
    platform::onTerminationSignal([&](int signal) { received.push_back(signal); });
    m_interface = std::make_unique<MainInterface>();
    m_interface->mainWindow().show();
    controller().applicationDidFinishLaunching(nullptr);
    ASSERT_TRUE(waitFor([this] { return page() == u"GameSettings"_s; })) << page().toStdString();
    widget<QAbstractButton>("startButton")->click();
    ASSERT_TRUE(waitFor([this] {
        // times.front() is read only once the movie has been seen playing, which relies on the
        // game setting the start position before it starts the sound.
        const RecordingMovie *movie = shownMovie();
        return movie && movie->seenPlaying && movie->furthestHeard > movie->times.front();
    })) << "the sample never played";

    // The process signals itself and waits for each signal before sending the next. That fixes the
    // order in `received`, and the comparison after the loop also catches a signal delivered
    // twice.
    for (const int signal : {SIGTERM, SIGINT}) {
        ASSERT_EQ(::kill(::getpid(), signal), 0);
        EXPECT_TRUE(waitFor([&] { return !received.empty() && received.back() == signal; }, 5.0))
            << "signal " << signal << " not seen";
    }
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
    // From here on a signal ends the test program as it would without the game.
    platform::onTerminationSignal([](int signal) {
        // The default action has to be restored first; raising the signal with a handler still
        // installed would call that handler again instead of ending the process.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    });
}

TEST_F(RealQuizTest, ThreeQuestionsPlayThroughTheRealMediaLayerOnTheRealClock)
{
    // Kept for the whole test, so that the path of each movie played can be matched to the title
    // the game shows.
    const std::vector<ToneTrack> tracks = toneTracks();
    writeLibrary(tracks);
    ASSERT_TRUE(backend().soundOutputAvailable()) << "SDL's dummy driver gives a sound output";

    m_interface = std::make_unique<MainInterface>();
    m_interface->mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_interface->mainWindow()));
    // The pop-up offers no three-question game; the player gets one here.
    auto *count = widget<QComboBox>("numberOfQuestions");
    // Added last, so the End key pressed below lands on it. Choosing it by keyboard goes through
    // the pop-up's own change handling, and the stored preference is then checked to be 3.
    count->addItem(u"3"_s, 3);
    controller().applicationDidFinishLaunching(nullptr);
    ASSERT_TRUE(waitFor([this] { return page() == u"GameSettings"_s; })) << page().toStdString();

    count->setFocus();
    QTest::keyClick(count, Qt::Key_End);
    ASSERT_EQ(GamePreferences::numberOfQuestions(), 3);

    QString prefilled;
    // Set up before the quiz starts, because the sheet opens at its end, while the test is inside
    // waitFor(). The hook notes the name offered and then types another, and the queued answer
    // below closes the sheet.
    m_responder.setBeforeSheet([&](QWidget *sheet) {
        auto *name = sheet->findChild<QLineEdit *>(u"hallOfFameName"_s);
        ASSERT_NE(name, nullptr);
        prefilled = name->text();
        name->setText(u"Realquiz"_s);
    });
    m_responder.queueSheetAnswer(1);

    // A fixed drawing, so every run asks the same questions; this one plays
    // an MP3, a FLAC and an AAC file, in that order.
    RandomSeed(6, 9373);
    QElapsedTimer quizTime;
    quizTime.start();
    widget<QAbstractButton>("startButton")->click();
    // Checked without waiting: the click has to switch the page before it returns.
    ASSERT_EQ(page(), u"Quiz"_s);
    EXPECT_EQ(text("playlistName"), u"Tones (12 songs)"_s);

    enum Outcome
    {
        Correct,
        Wrong,
        TimeOut
    };
    const Outcome outcomes[] = {Correct, Wrong, TimeOut};
    int expectedScore = 0;
    std::vector<const RecordingMovie *> played;
    // Each pass plays one question through to silence: start position, answer or time-out,
    // counters and score, then the fade-out. The three outcomes come once each, which is why each
    // kind of answer is expected to count exactly 1.
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(q);
        // The delay, then the sample starts and the answers open.
        ASSERT_TRUE(waitFor([this] { return selector()->enabled(); }));
        // Fetched once the answers are open and used for the rest of the pass, even after the
        // sound has stopped.
        RecordingMovie *movie = shownMovie();
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->starts, 1);
        // The track's loudness, beneath the volumes checked below.
        const auto loudness =
            media::findLoudness(movie->path, m_home.filePath(u"test-loudness.cache"_s));
        ASSERT_TRUE(loudness);
        // The gain is a linear factor and is compared in decibels: a factor of 0.5 is about -6.02
        // dB. It is waited for, so it may reach the movie after the sample has started.
        EXPECT_TRUE(waitFor([&] {
            return std::abs(20 * std::log10(movie->loudnessGain()) -
                            media::loudnessGainDb(*loudness)) < 0.05;
        })) << movie->loudnessGain();
        ASSERT_EQ(movie->times.size(), 1u) << "one start position";
        // Whole seconds, any fraction dropped. With a 9-second file the latest start is 9 - 1 - 2
        // = 6: the 2-second sample then ends at 8 and the last second stays unplayed. The
        // remainder check requires a start on a full second.
        const int startSecond = movie->times.front() / media::kTimeScale;
        const int length = movie->duration() / media::kTimeScale;
        EXPECT_EQ(movie->times.front() % media::kTimeScale, 0);
        EXPECT_GE(startSecond, 1);
        EXPECT_LE(startSecond, length - 1 - 2) << "the sample and the end time fit after the start";
        // The question being asked still counts as remaining, so the first shows 3; once it is
        // judged the field shows 2.
        EXPECT_EQ(text("statsRemaining"), QString::number(3 - q));

        // Both values are taken before the answer, to be compared with the state after it.
        const int judged = controller().quizProgress().answeredQuestions;
        const int correctRow = controller().quizProgress().correctAnswerRow;
        if (outcomes[q] == Correct) {
            // Answered once the countdown has begun and the sound has gone on.
            ASSERT_TRUE(waitFor([&] {
                // Full volume means the fade-in is over. The second half ends the wait as soon as
                // the answers close, so a question that ran out is reported by the assertion below
                // and not after a long timeout.
                return (!movie->volumes.empty() && movie->volumes.back() == 256 &&
                        movie->furthestHeard > movie->times.front()) ||
                       !selector()->enabled();
            }));
            ASSERT_TRUE(selector()->enabled())
                << "the question ran out before the test could answer";
            // Read just before the keys are sent, since the countdown goes on falling: these are
            // the points the score must rise by.
            const int points = text("countdownCounter").toInt();
            typeAnswer(correctRow);
            expectedScore += points;
            EXPECT_GE(points, 1);
            EXPECT_EQ(controller().quizProgress().answeredCorrectly, 1);
            EXPECT_EQ(selector()->incorrectAnswerRow(), -1);
        } else if (outcomes[q] == Wrong) {
            // Once the sound has gone on and risen a step: during the fade-in
            // as a rule.
            ASSERT_TRUE(waitFor([&] {
                return (!movie->volumes.empty() && movie->volumes.back() >= 64 &&
                        movie->furthestHeard > movie->times.front()) ||
                       !selector()->enabled();
            }));
            ASSERT_TRUE(selector()->enabled())
                << "the question ran out before the test could answer";
            // Two rows on, wrapping round the five, is never the correct row: 4 gives 1, and 0
            // gives 2.
            const int wrongRow = (correctRow + 2) % 5;
            typeAnswer(wrongRow);
            EXPECT_EQ(controller().quizProgress().answeredIncorrectly, 1);
            EXPECT_EQ(selector()->incorrectAnswerRow(), wrongRow);
        } else {
            // No key is pressed; the question has to judge itself when the countdown ends. The
            // label then shows 0 while the bar stands at 4.0, the full points set in SetUp().
            ASSERT_TRUE(
                waitFor([&] { return controller().quizProgress().answeredQuestions > judged; }));
            EXPECT_EQ(controller().quizProgress().unansweredQuestions, 1);
            EXPECT_EQ(text("countdownCounter"), u"0"_s);
            EXPECT_EQ(widget<LEDBar>("countdownBar")->doubleValue(), 4.0);
        }
        // These follow typeAnswer() with no wait between, so the game must judge the answer and
        // update every field within the key press. The expected score grows only on the correct
        // answer and has to stay put on the other two.
        EXPECT_EQ(controller().quizProgress().answeredQuestions, judged + 1);
        EXPECT_FALSE(selector()->enabled());
        EXPECT_EQ(selector()->correctAnswerRow(), correctRow);
        EXPECT_EQ(text("statsRemaining"), QString::number(2 - q));
        EXPECT_EQ(text("statsCorrect"),
                  QString::number(controller().quizProgress().answeredCorrectly));
        EXPECT_EQ(text("statsIncorrect"),
                  QString::number(controller().quizProgress().answeredIncorrectly));
        EXPECT_EQ(text("statsUnanswered"),
                  QString::number(controller().quizProgress().unansweredQuestions));
        EXPECT_EQ(text("scoreField"), QString::number(expectedScore));
        EXPECT_EQ(controller().quizProgress().score, expectedScore);

        // The track's facts name the file that played.
        const auto track = std::find_if(tracks.begin(), tracks.end(), [&](const ToneTrack &t) {
            return movie->path == musicFolder() + u'/' + t.file;
        });
        ASSERT_NE(track, tracks.end()) << movie->path.toStdString();
        EXPECT_TRUE(text("lastSongPlayedField").startsWith(u"Title: "_s + track->name))
            << text("lastSongPlayedField").toStdString();

        // The fade-out, then the sound stops where it had got to.
        ASSERT_TRUE(waitFor([&] { return movie->stopsWhilePlaying > 0; }));
        EXPECT_TRUE(movie->seenPlaying);
        EXPECT_GT(movie->furthestHeard, movie->times.front())
            << "the position went on from the start second";
        EXPECT_GE(movie->time(), movie->furthestHeard);
        // Silent start, up by 64 a tick; down by 64 from where the answer
        // found it, to silence.
        const std::vector<media::Volume> &volumes = movie->volumes;
        ASSERT_FALSE(volumes.empty());
        EXPECT_EQ(volumes.front(), 0);
        // max_element gives the first peak. Every step up to it must be +64 and every later one
        // -64, so an answer during the fade-in at 128 gives 0, 64, 128, 64, 0. A repeated volume
        // is a step of 0 and fails as well.
        const auto top = std::max_element(volumes.begin(), volumes.end());
        for (auto it = volumes.begin() + 1; it != volumes.end(); ++it)
            EXPECT_EQ(*it - *(it - 1), it <= top ? 64 : -64)
                << "volume " << *it << " at " << (it - volumes.begin());
        EXPECT_EQ(volumes.back(), 0);
        // Only the wrong answer may come before the fade-in is done. The other two questions have
        // to show the whole rise to 256.
        if (outcomes[q] != Wrong) {
            EXPECT_EQ(std::vector<media::Volume>(volumes.begin(), top + 1),
                      (std::vector<media::Volume>{0, 64, 128, 192, 256}));
        }
        played.push_back(movie);
    }

    // One second after the last fade-out: the name sheet, then the list.
    ASSERT_TRUE(waitFor([this] { return page() == u"HallOfFame"_s; }));
    const double seconds = double(quizTime.elapsed()) / 1000.0;
    RecordProperty("quiz_seconds", QString::number(seconds, 'f', 2).toStdString());
    std::printf("[ figures  ] the quiz of three questions took %.2f s\n", seconds);

    EXPECT_NE(played[0]->path, played[1]->path);
    EXPECT_NE(played[1]->path, played[2]->path);
    EXPECT_NE(played[0]->path, played[2]->path);
    // One movie per question: a fourth would mean the game had opened one that it never asked
    // about.
    EXPECT_EQ(backend().opened.size(), 3u) << "every track chosen played";
    // Three questions and three codecs, so each format must have been decoded exactly once.
    std::set<QString> codecs;
    for (const RecordingMovie *movie : played)
        codecs.insert(movie->codec());
    EXPECT_EQ(codecs, (std::set<QString>{u"aac"_s, u"flac"_s, u"mp3"_s}))
        << "the drawing changed: choose a seed "
           "that plays each kind of file";

    ASSERT_EQ(shown(PanelRecord::Kind::Sheet).size(), 1u);
    EXPECT_EQ(prefilled, u"Ann"_s);
    EXPECT_EQ(GamePreferences::lastHallOfFameName(), u"Realquiz"_s);
    auto *names = widget<QListWidget>("hallOfFameNameMatrix");
    auto *scores = widget<QListWidget>("hallOfFameScoreMatrix");
    // Cy's 1 point stays ahead of an equal score.
    const int place = expectedScore > 1 ? 0 : 1;
    // With 3 points Realquiz is row 0 and Cy row 1; with 1 point the rows are the other way round.
    EXPECT_EQ(names->item(place)->text(), u"Realquiz"_s);
    EXPECT_EQ(scores->item(place)->text(), QString::number(expectedScore));
    EXPECT_EQ(names->item(1 - place)->text(), u"Cy"_s);
    // A hue of one third at 60 % brightness is a dark green, which marks the entry just made.
    EXPECT_EQ(names->item(place)->foreground().color(), QColor::fromHsvF(0.33333334f, 1.0f, 0.6f));
    EXPECT_EQ(text("hallOfFamePlaylist"), u"3 questions from playlist Tones"_s);

    // Gathered as titles, so a failure prints the alerts that appeared and not merely how many.
    std::vector<std::string> alerts;
    for (const PanelRecord &record : shown(PanelRecord::Kind::Alert))
        alerts.push_back(record.title.toStdString());
    EXPECT_EQ(alerts, std::vector<std::string>{})
        << "no alert, \"Could not find any music.\" above all";
    EXPECT_FALSE(movieView()->isPlaying());
}

// A new player on Linux: no iTunes library, only a folder of tagged songs.
// The welcome page offers the folder with its count, the scan reads it, and
// the first question plays one of its files.
TEST_F(RealQuizTest, AHomeWithOnlyAMusicFolderReachesAQuizThatPlays)
{
    // The variable belongs to the whole process, so its value is kept for the end of the test. It
    // is pointed into the test home before the interface is built, so the game's data folder lies
    // there from the start.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u".local/share"_s)));
    const QString music = m_home.filePath(u"Music"_s);
    // Everything about a song follows from its number, so the same call later makes a new one or
    // names the file to remove. Song 4 is "Band 0/Song 4.mp3" at 320 Hz and song 13 is "Band
    // 1/Song 13.ogg" at 590 Hz. The four band folders make the scan look below the top folder.
    const auto song = [&music](int i) {
        return tonesongs::Song{.path = music + u"/Band %1/Song %2.%3"_s.arg(i % 4).arg(i).arg(
                                                   i % 2 ? u"ogg"_s : u"mp3"_s),
                               .frequency = 200 + 30 * i,
                               .seconds = 8,
                               .tags = {{u"title"_s, u"Tune %1"_s.arg(i)},
                                        {u"artist"_s, u"Player %1"_s.arg(i)},
                                        {u"album"_s, u"Record %1"_s.arg(i)}}};
    };
    std::vector<tonesongs::Song> songs;
    for (int i = 1; i <= 12; ++i)
        songs.push_back(song(i));
    const QString failed = tonesongs::make(songs);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    ASSERT_FALSE(QFileInfo::exists(libraryPath()));
    // Replaces the playlist id 1 from SetUp(), which belongs to the library file that this test
    // does without.
    UserDefaults::standardUserDefaults().setObject(QVariant::fromValue(qlonglong(0)),
                                                   GamePreferences::selectedPlaylistIDKey);

    m_interface = std::make_unique<MainInterface>();
    m_interface->mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_interface->mainWindow()));
    controller().applicationDidFinishLaunching(nullptr);
    EXPECT_EQ(page(), u"Welcome"_s);
    auto *sheet = widget<QWidget>("librarySourceSheet");
    ASSERT_TRUE(sheet->isVisible());
    // The folder and its count stand on the button that plays it.
    auto *play = widget<QAbstractButton>("musicFolderButton");
    // The count may appear after the page does, so the text is waited for.
    EXPECT_TRUE(waitFor([play] {
        return play->text() == u"Play My Music Folder\n~/Music (12 songs)"_s;
    })) << play->text().toStdString();
    // Leaves a picture for people to look at; whether it was saved is not checked. The leading u""
    // joins with the path literals around it to make one UTF-16 string for the _s suffix.
    m_interface->mainWindow().grab().save(u"" TONRIX_BINARY_DIR "/screens/first-run.png"_s);

    widget<QAbstractButton>("musicFolderButton")->click();
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(waitFor([this] { return page() == u"GameSettings"_s; }, 30))
        << text("splashStatusField").toStdString();
    auto *playlists = widget<QComboBox>("playlistPopup");
    EXPECT_EQ(playlists->itemText(0), u"Music (12 songs)"_s);
    EXPECT_EQ(text("splashStatusField"), u"12 songs found."_s)
        << "the welcome page said what the scan found";
    // The same object is asked again after the rescan, so this pointer has to stay valid through
    // the second scan.
    auto *library = controller().findChild<MusicLibrary *>();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->folderChangeNote(), QString()) << "a first scan changes nothing";
    EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), music) << "the next start goes there";

    widget<QAbstractButton>("startButton")->click();
    ASSERT_EQ(page(), u"Quiz"_s);
    ASSERT_TRUE(waitFor([this] { return selector()->enabled(); }));
    RecordingMovie *movie = shownMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->path.startsWith(music + u'/')) << movie->path.toStdString();
    ASSERT_TRUE(waitFor([&] { return movie->seenPlaying; }));
    widget<QAbstractButton>("endGameButton")->click();

    // The folder chosen again after a song came and one went: the rescan
    // says what changed.
    const QString another = tonesongs::make({song(13)});
    ASSERT_TRUE(another.isEmpty()) << another.toStdString();
    // One song in and one out leaves the total at 12, so the count cannot show the change; only
    // the note can.
    ASSERT_TRUE(QFile::remove(song(4).path));
    // The answer is queued before chooseLibrary(), which opens the panel and takes it from there.
    m_responder.queueOpenPanelAnswer({music});
    controller().chooseLibrary(nullptr);
    ASSERT_TRUE(waitFor([this] { return page() == u"GameSettings"_s; }, 30))
        << text("splashStatusField").toStdString();
    EXPECT_EQ(library->folderChangeNote(), u"1 new song, 1 song gone"_s);
    EXPECT_EQ(playlists->itemText(0), u"Music (12 songs)"_s);
    // The line under the chooser says it once: until a playlist is chosen.
    auto *status = widget<QLabel>("playlistStatusField");
    EXPECT_TRUE(status->text().startsWith(u"1 new song, 1 song gone since the last scan. "_s))
        << status->text().toStdString();
    // Called directly with the pop-up as its sender, which stands for a choice by the player
    // without changing the selected row.
    controller().playlistChanged(playlists);
    EXPECT_FALSE(status->text().contains(u"since the last scan"_s)) << status->text().toStdString();
    EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty());
    // The interface goes while XDG_DATA_HOME still points into the test home; only then is the old
    // value put back.
    m_interface.reset();
    qputenv("XDG_DATA_HOME", savedData);
}

// The settings page's check box: on by default; turned off, it is stored
// and samples play as their files are, while the fades stay as they were.
TEST_F(RealQuizTest, EvenOutLoudnessCanBeTurnedOff)
{
    writeLibrary(toneTracks());
    m_interface = std::make_unique<MainInterface>();
    m_interface->mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_interface->mainWindow()));
    controller().applicationDidFinishLaunching(nullptr);
    ASSERT_TRUE(waitFor([this] { return page() == u"GameSettings"_s; }));

    auto *box = widget<QAbstractButton>("matchLoudnessCheckBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), u"Even out loudness"_s);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(GamePreferences::matchLoudness());
    box->click();
    // Both the getter and the stored value are read, as the getter alone would not show that the
    // choice reached the defaults.
    EXPECT_FALSE(GamePreferences::matchLoudness());
    EXPECT_FALSE(UserDefaults::standardUserDefaults()
                     .objectForKey(GamePreferences::matchLoudnessKey)
                     .toBool());

    widget<QAbstractButton>("startButton")->click();
    ASSERT_TRUE(waitFor([this] { return selector()->enabled(); }));
    RecordingMovie *movie = shownMovie();
    ASSERT_NE(movie, nullptr);
    // At full volume the fade-in is complete, so the gain and the list of volumes can be compared
    // exactly. A gain of 1.0 leaves the samples as they are in the file, and the five volumes show
    // that the fade does not depend on the setting.
    ASSERT_TRUE(waitFor([&] { return !movie->volumes.empty() && movie->volumes.back() == 256; }));
    EXPECT_EQ(movie->loudnessGain(), 1.0f);
    EXPECT_EQ(movie->volumes, (std::vector<media::Volume>{0, 64, 128, 192, 256}));
    widget<QAbstractButton>("endGameButton")->click();
}

} // namespace
