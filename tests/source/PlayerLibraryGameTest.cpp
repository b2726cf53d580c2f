// Another music program's library as the player meets it: a home with only
// a Rhythmbox library, the welcome page's offer of it with its number of
// songs, the import, the chooser with its playlists and what was left out,
// a quiz that plays, and the next start going straight to the library.
// Also a library that cannot be read, which brings the choice back.
#include "Source/AppController.h"
#include "Source/interface/GameSelector.h"
#include "Source/interface/MainInterface.h"
#include "Source/music/PlayerLibraryImport.h"
#include "Source/startup/GamePreferences.h"

#include "tests/support/GameTestHome.h"
#include "tests/support/PlayerLibraryFixtures.h"

#include "library/importers/PlayerLibrary.h"
#include "library/importers/RhythmboxLibrary.h"
#include "media/Movie.h"
#include "media/SilentBackend.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Documents.h"
#include "platform/PanelResponder.h"
#include "platform/UserDefaults.h"
#include "platform/VirtualClock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using platform::UserDefaults;
using playerfixtures::Song;

namespace {

// The fixture stands in for a whole start of the program: a home folder, environment, clock,
// panels and sound that belong to the test, and an interface built on first use. A test writes its
// library files and queues its panel answers first, then launches the controller. Time moves in
// two ways: reading a library runs on the real event loop and is waited for, while page changes
// and the quiz run on the virtual clock and have to be advanced.
class PlayerLibraryGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An assertion that fails here skips the test body, but TearDown still runs; it then finds
        // nothing saved and nothing to restore.
        ASSERT_TRUE(m_home.isValid());
        // The other programs' places, and the libraries Tonrix keeps, in
        // the test's home.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            m_savedEnvironment.emplace_back(name, qgetenv(name));
        // Set before any interface exists, since rhythmdb() places its file under this same
        // .local/share folder and the program has to look there too.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u".local/share"_s)));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(u".config"_s)));
        GameTestHome::installGameDefaults();
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        // A short quiz with short samples. The 5 is the total the first test expects at the end of
        // its quiz.
        defaults.setInteger(5, GamePreferences::numberOfQuestionsKey);
        defaults.setInteger(10, GamePreferences::musicSampleTimeKey);
        defaults.setInteger(0, GamePreferences::musicSampleStartTimeKey);
        defaults.setInteger(0, GamePreferences::musicSampleEndTimeKey);
    }
    void TearDown() override
    {
        // The interface goes first, while the test's environment is still in place; only then are
        // the saved values put back.
        m_interface.reset();
        for (const auto &[name, value] : m_savedEnvironment)
            qputenv(name, value);
    }

    QString rhythmdb() const { return m_home.filePath(u".local/share/rhythmbox/rhythmdb.xml"_s); }

    // Twelve songs with their files, one hidden and one a stream; a static
    // playlist of ten and an automatic one of the rock songs.
    void writeRhythmboxLibrary()
    {
        std::vector<Song> songs;
        QStringList mix;
        for (int i = 1; i <= 12; ++i) {
            Song song;
            song.title = u"Song %1"_s.arg(i);
            song.artist = u"Artist %1"_s.arg(i);
            song.album = u"Album %1"_s.arg(i);
            song.composer = u"Composer %1"_s.arg(i);
            // Songs 1 to 6 are Rock and 7 to 12 Jazz, which is where the "Rock (6 songs)" in the
            // chooser comes from.
            song.genre = i <= 6 ? u"Rock"_s : u"Jazz"_s;
            song.year = 1980 + i;
            song.path = QFile::encodeName(m_home.filePath(u"Music/%1.mp3"_s.arg(i)));
            QDir().mkpath(m_home.filePath(u"Music"_s));
            QFile file(QFile::decodeName(song.path));
            // The file has to exist, because the silent backend reports a track only for a path
            // that does. Its content is never decoded as music.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not heard: the movies are silent");
            // Songs 11 and 12 stay out of the mix, so its count of 10 differs from the library's
            // 12.
            if (i <= 10)
                mix.append(playerfixtures::rhythmboxUri(song.path));
            songs.push_back(song);
        }
        // A copy of song 1, so it is also Rock; the automatic playlist would show 7 songs if it
        // were counted. No file is written for its path, yet the import is expected to report it
        // as hidden, not as gone.
        Song hidden = songs.front();
        hidden.title = u"Hidden"_s;
        hidden.path = QFile::encodeName(m_home.filePath(u"Music/hidden.mp3"_s));
        hidden.hidden = true;
        songs.push_back(hidden);
        // Also a copy of song 1, with a web address as its location. It makes the fourteenth entry
        // in the database, of which 12 may be offered.
        Song stream = songs.front();
        stream.title = u"Stream"_s;
        stream.location = u"http://radio.example/stream"_s;
        songs.push_back(stream);
        // writeBytes answers with a text, and an empty one is required here; comparing strings
        // puts that text into the failure message.
        ASSERT_EQ(playerfixtures::writeBytes(rhythmdb(), playerfixtures::rhythmdbXml(songs))
                      .toStdString(),
                  "");
        // The playlists go to the path the importer itself derives from the database's path, so
        // the two files are found together.
        ASSERT_EQ(playerfixtures::writeBytes(
                      library::rhythmboxPlaylistsFile(rhythmdb()),
                      playerfixtures::rhythmboxPlaylistsXml(
                          playerfixtures::rhythmboxStaticPlaylist(u"Mix"_s, mix) +
                          playerfixtures::rhythmboxAutomaticPlaylist(
                              u"Rock"_s, u"<equals prop=\"genre\">Rock</equals>"_s)))
                      .toStdString(),
                  "");
    }

    // Built on first use, so that a test can write its library and queue its answers beforehand.
    // After m_interface is reset, the next call builds a new one, which is how a test starts the
    // program again.
    MainInterface &interface()
    {
        if (!m_interface)
            m_interface = std::make_unique<MainInterface>();
        return *m_interface;
    }
    AppController &controller() { return interface().controller(); }
    // Finds a widget by its object name. A missing one is recorded as a failure and returned as
    // nullptr, so a test that expects a widget to be absent must call findChild itself.
    template <typename Widget> Widget *widget(const char *name)
    {
        auto *found = interface().mainWindow().findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString page()
    {
        return platform::selectedTabViewItemIdentifier(widget<QStackedWidget>("tabView"));
    }
    // Entries without text are kept as empty strings, so positions in the list match those in the
    // pop-up.
    QStringList popupTitles()
    {
        QStringList titles;
        QComboBox *popup = widget<QComboBox>("playlistPopup");
        for (int i = 0; i < popup->count(); ++i)
            titles << popup->itemText(i);
        return titles;
    }

    // Waits, on the event loop, for the import to be read and the settings
    // page to be scheduled, and lets the welcome page's time pass.
    void waitForTheSettingsPage()
    {
        // The pop-up is filled once the import has been read, which takes real time, so this waits
        // on the event loop for up to 30 seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return widget<QComboBox>("playlistPopup")->count() > 0; }, 30000));
        // The page change is due on the virtual clock and would not come by waiting. Advancing
        // before the pop-up is filled could be too early, as the change might not be scheduled
        // yet.
        m_clock.advance(5.0);
        ASSERT_EQ(page(), u"GameSettings"_s);
    }

    // Plays the quiz through on the virtual clock, each answer right.
    void playQuiz()
    {
        // The work on the track files is finished first, so the quiz does not start in the middle
        // of it.
        controller().trackFiles().waitForFinished();
        controller().startQuiz(nullptr);
        ASSERT_EQ(page(), u"Quiz"_s);
        auto *selector = widget<GameSelector>("gameSelector");
        // Each step either answers a question or moves the clock to the next due event. The limit
        // of 5000 ends the loop if the quiz page never goes away.
        for (int step = 0; step < 5000 && page() == u"Quiz"_s; ++step) {
            // Kept as a copy, so that the count of answered questions from before the key press
            // can be compared with the one after it.
            const AppController::QuizProgress progress = controller().quizProgress();
            if (selector->isEnabled() && progress.currentTrack) {
                // Taken once the music is up and the countdown runs.
                selector->setSelectedRow(progress.correctAnswerRow);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                // While the selector's own enabled flag is off it ignores the key, so a press may
                // have no effect.
                QApplication::sendEvent(selector, &press);
                // Only a higher count proves that the answer was taken. Otherwise control falls
                // through to the clock, and the same question is tried again at a later time.
                if (controller().quizProgress().answeredQuestions > progress.answeredQuestions)
                    continue;
            }
            // With nothing pending, no step could change the quiz any more, so this fails at once.
            ASSERT_TRUE(m_clock.hasPending());
            // Jumps straight to the next due time: at 1000.0 with an event due at 1000.5 it
            // advances by 0.5. An event already overdue gives a negative difference, which is
            // raised to 0 so the clock does not run backwards.
            m_clock.advance(std::max(0.0, m_clock.nextDueTime() - m_clock.now()));
        }
    }

    GameTestHome m_home;
    std::vector<std::pair<const char *, QByteArray>> m_savedEnvironment;
    // Declared before m_scopedClock, which is built from it and must be destroyed before it.
    platform::VirtualClock m_clock{1000.0};
    platform::ScopedClock m_scopedClock{m_clock};
    platform::PanelResponder m_responder;
    platform::TerminateInterceptor m_terminate;
    // A path without a file gives no track; any other gives a silent one of 200 seconds, well
    // beyond the 10 second samples.
    media::ScopedBackend m_backend{std::make_unique<media::SilentBackend>([](const QString &path) {
        if (!QFileInfo::exists(path))
            return std::optional<media::SilentTrack>();
        media::SilentTrack track;
        track.duration = media::TimeValue(200 * media::kTimeScale);
        return std::optional<media::SilentTrack>(track);
    })};
    // The last member, so it is destroyed before the clock, the responders and the backend it
    // works with.
    std::unique_ptr<MainInterface> m_interface;
};

TEST_F(PlayerLibraryGameTest, ARhythmboxLibraryIsOfferedImportedAndPlayed)
{
    writeRhythmboxLibrary();
    // Read before the program starts, to be compared with the file after the import and the quiz.
    const QByteArray before = [&] {
        QFile file(rhythmdb());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Queued ahead, because the sheet appears inside playQuiz(), where nobody could answer it.
    m_responder.queueSheetAnswer(0); // the hall of fame's name: declined
    controller().applicationDidFinishLaunching(nullptr);

    // The welcome page offers the library, and counts its songs as the
    // import would take them.
    ASSERT_FALSE(widget<QWidget>("librarySourceSheet")->isHidden());
    auto *offer = widget<QPushButton>("rhythmboxLibraryButton");
    ASSERT_NE(offer, nullptr);
    // Its file and its count are part of the button, as the music folder's are.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The count is worked out after the page is shown, so the text is waited for. Of the
            // 14 entries written, the hidden song and the stream are not counted.
            return offer->text() ==
                   u"Play My Rhythmbox Library (12 songs)\n~/.local/share/rhythmbox/rhythmdb.xml"_s;
        },
        30000))
        << offer->text().toStdString();
    EXPECT_FALSE(widget<QWidget>("musicFolderButton")->isHidden()) << "beside the music folder";
    EXPECT_FALSE(widget<QWidget>("demoLibraryButton")->isHidden());

    offer->click();
    EXPECT_TRUE(widget<QWidget>("librarySourceSheet")->isHidden());
    // Checked directly after the click, before the event loop runs again and the reading can
    // finish.
    EXPECT_EQ(widget<QLabel>("splashStatusField")->text(), u"Reading the Rhythmbox library…"_s);
    waitForTheSettingsPage();

    // The empty title is the blank entry between the whole library and its playlists. "Never
    // Played" is not among the playlists the fixture wrote.
    EXPECT_EQ(popupTitles(), (QStringList{u"Music (12 songs)"_s, QString(), u"Mix (10 songs)"_s,
                                          u"Rock (6 songs)"_s, u"Never Played (12 songs)"_s}));
    // The program remembers the player's own file, and the second start below depends on this.
    EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), rhythmdb());
    const QString line = widget<QLabel>("playlistStatusField")->text();
    EXPECT_TRUE(
        line.contains(u"Left out of the Rhythmbox library: 1 hidden song; 1 song not in a file."_s))
        << line.toStdString();

    playQuiz();
    const AppController::QuizProgress progress = controller().quizProgress();
    EXPECT_EQ(progress.totalQuestions, 5);
    EXPECT_EQ(progress.answeredCorrectly, 5);
    EXPECT_GT(progress.score, 0);
    QFile file(rhythmdb());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "Rhythmbox's library is only read";

    // The next start reads the stored library without asking.
    m_interface.reset();
    // The reset dropped the interface and its controller, so this launches a new one; only the
    // stored preferences and the files carry over.
    controller().applicationDidFinishLaunching(nullptr);
    EXPECT_TRUE(widget<QWidget>("librarySourceSheet")->isHidden());
    waitForTheSettingsPage();
    // Index 1 is the blank entry. value() gives an empty string if the list is too short, so the
    // check fails without reading past the end.
    EXPECT_EQ(popupTitles().value(2), u"Mix (10 songs)"_s);
}

// A database of no schema Tonrix knows, chosen on the welcome page: the
// choice comes back, saying why.
TEST_F(PlayerLibraryGameTest, ALibraryThatCannotBeReadBringsTheChoiceBack)
{
    const QString file = m_home.filePath(u"Picked/strawberry.db"_s);
    {
        // The inner scope ends the fixture's database object before the program opens the file.
        playerfixtures::FixtureDatabase database(file);
        ASSERT_TRUE(database.run({u"CREATE TABLE tunes (link TEXT)"_s}));
    }
    // The open panel's answer has to be waiting before the button is clicked.
    m_responder.queueOpenPanelAnswer({file});
    const QString stored = GamePreferences::iTunesMusicLibraryPath();
    controller().applicationDidFinishLaunching(nullptr);
    ASSERT_FALSE(widget<QWidget>("librarySourceSheet")->isHidden());
    // Uses findChild directly, since widget() would count the missing button as a failure.
    EXPECT_EQ(interface().mainWindow().findChild<QWidget *>(u"rhythmboxLibraryButton"_s), nullptr)
        << "no program's library in this home";

    widget<QAbstractButton>("chooseLibraryButton")->click();
    auto *problem = widget<QLabel>("librarySourceProblem");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !problem->isHidden(); }, 30000));
    // The file holds a table, but not the one named songs, and the message has to name both the
    // file and that table.
    EXPECT_TRUE(problem->text().startsWith(u"The library "_s + QDir::toNativeSeparators(file) +
                                           u" could not be read: strawberry.db: the table songs"_s))
        << problem->text().toStdString();
    EXPECT_FALSE(widget<QWidget>("librarySourceSheet")->isHidden());
    // A failed import must not end the program, nor, as the next line checks, replace the stored
    // library path.
    EXPECT_EQ(m_terminate.calls(), 0);
    EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), stored);
}

// What an import left out, as the line under the chooser tells it, one
// reason after the other, in English and in German.
TEST(PlayerLibraryLeftOut, EveryReasonIsToldWithItsCount)
{
    library::ImportResult result;
    result.player = library::Player::Strawberry;
    EXPECT_EQ(PlayerLibraryImport::leftOutText(result), QString()) << "nothing left out";
    // Without a number, add counts one. The mix of ones and larger counts covers both the singular
    // and the plural wording.
    result.counts.leftOut.add(library::LeftOutReason::Hidden);
    // Large enough to need a thousands separator, which the locale chooses: 1,200 in English and
    // 1.200 in German.
    result.counts.leftOut.add(library::LeftOutReason::Unavailable, 1200);
    result.counts.leftOut.add(library::LeftOutReason::NotAFile, 2);
    result.counts.leftOut.add(library::LeftOutReason::PartOfFile, 3);
    result.counts.leftOut.add(library::LeftOutReason::Duplicate);
    result.counts.leftOut.add(library::LeftOutReason::Unreadable, 4);
    result.problems = {u"strawberry.db: the table songs has no column \"artist\""_s};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Set explicitly, so the expected text does not depend on the locale of the machine running
    // the test.
    QLocale::setDefault(english);
    EXPECT_EQ(PlayerLibraryImport::leftOutText(result),
              u"Left out of the Strawberry library: 1 hidden song; 1,200 songs whose files are "
              "gone; 2 songs not in files; 3 songs of cue sheets; 1 song listed twice; 4 "
              "unreadable entries.\nNot read: strawberry.db: the table songs has no column "
              "\"artist\""_s);

    auto german =
        std::make_unique<platform::Bundle>(QStringLiteral(TONRIX_BINARY_DIR "/share/tonrix"));
    // Comes before the default locale is changed, so a failure here leaves the test with English
    // still set.
    ASSERT_TRUE(german->installTranslator(QLocale(QLocale::German, QLocale::Germany)));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The sentence is translated, but the importer's own problem text is passed through as it
    // stands.
    EXPECT_EQ(PlayerLibraryImport::leftOutText(result),
              u"Nicht aus der Strawberry-Mediathek übernommen: 1 verborgener Song; 1.200 Songs, "
              "deren Dateien fehlen; 2 Songs, die keine Dateien sind; 3 Songs aus Cue-Sheets; "
              "1 doppelt aufgeführter Song; 4 unlesbare Einträge.\nNicht gelesen: strawberry.db: "
              "the table songs has no column \"artist\""_s);
    // The translation and the locale apply to the whole process, so both are taken back for the
    // tests that follow.
    german.reset();
    QLocale::setDefault(english);
}

} // namespace
