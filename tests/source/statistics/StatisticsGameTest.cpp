// The statistics of whole quizzes played through the real main interface
// on a virtual clock with silent movies: each quiz is stored at its end or
// when ended early, `tonrix-inspect stats --json` reads it back, the window
// opens from the hall of fame, and a locked or damaged database is told
// once while the game goes on.
#include "Source/AppController.h"
#include "Source/interface/GameSelector.h"
#include "Source/interface/MainInterface.h"
#include "Source/quiz/Random.h"
#include "Source/startup/GamePreferences.h"
#include "Source/statistics/GameStatistics.h"
#include "Source/statistics/StatisticsPage.h"
#include "Source/statistics/StatisticsRecorder.h"
#include "Source/statistics/StatisticsStore.h"

#include "tests/support/GameTestHome.h"
#include "tests/support/SilentGameRig.h"
#include "tests/support/TestLibrary.h"

#include "media/SilentBackend.h"
#include "platform/Documents.h"
#include "platform/PanelResponder.h"
#include "platform/UserDefaults.h"
#include "platform/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using platform::PanelRecord;

namespace {

// Fixture for whole games. A test calls launch(), plays with playQuiz() or play(), then calls
// settle() before it looks at alerts or the database. The rig's clock drives the game, but the
// statistics are written by a worker outside that clock, so a check made without settle() could
// come too early. An ASSERT inside a helper ends that helper alone; the test itself runs on.
class StatisticsGameTest : public ::testing::Test, protected SilentGameRig
{
protected:
    StatisticsGameTest() : SilentGameRig(200) {}

    // Runs before launch() builds the interface, so the game finds these settings when it starts.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        GameTestHome::installGameDefaults();
        RandomSeed(2027, 102);
        auto &defaults = platform::UserDefaults::standardUserDefaults();
        defaults.setInteger(10, GamePreferences::musicFadeStepsKey);
        defaults.setObject(1.0, GamePreferences::musicFadeInTimeKey);
        defaults.setObject(1.0, GamePreferences::musicFadeOutTimeKey);
        defaults.setInteger(0, GamePreferences::musicSampleStartTimeKey);
        defaults.setInteger(0, GamePreferences::musicSampleEndTimeKey);
        // Must match the five letters the tests give playQuiz() for a full quiz, such as "RWURW".
        defaults.setInteger(5, GamePreferences::numberOfQuestionsKey);
        // The ID that launch() gives the playlist "Evening Mix"; the first test expects to read
        // both back from the stored quiz.
        defaults.setInteger(1, GamePreferences::selectedPlaylistIDKey);
        // The test's own data folder (ctest's), emptied of earlier runs.
        for (const char *suffix : {"", "-wal", "-shm", ".damaged"})
            QFile::remove(databasePath() + QString::fromLatin1(suffix));
    }
    // Ends the game while the fixture's home folder, clock and responder still exist.
    void TearDown() override { m_interface.reset(); }

    static QString databasePath() { return StatisticsStore::standardPath(); }

    // Writes a music library into the test's home folder and starts the game on it. Whatever a
    // test wants the game to find at its start, such as a lock or a damaged database, has to be in
    // place before this call.
    void launch()
    {
        // Twelve songs that share no title, album, artist, composer or year, so a wrong answer
        // never carries the same text as the right one. Song 3, for instance, is by Artist 3 and
        // from 1993.
        std::vector<testlibrary::Track> tracks;
        for (int i = 1; i <= 12; ++i) {
            const QString path = m_home.filePath(u"music/%1.m4a"_s.arg(i));
            testlibrary::writeFile(path);
            tracks.push_back({u"Song %1"_s.arg(i), u"Album %1"_s.arg(i), u"Artist %1"_s.arg(i),
                              u"Composer %1"_s.arg(i), 1990 + i, 200000,
                              QUrl::fromLocalFile(path).toString()});
        }
        testlibrary::writeFile(
            m_home.filePath(u"Music/iTunes/iTunes Music Library.xml"_s),
            testlibrary::libraryXml(tracks, {{u"Evening Mix"_s, 1, true}}).toUtf8());
        // The library has to be on disk before the interface is made and told that launching is
        // done. Five virtual seconds then bring it to the settings page, from which the quizzes
        // start.
        m_interface = std::make_unique<MainInterface>();
        m_interface->controller().applicationDidFinishLaunching(nullptr);
        m_clock.advance(5.0);
        ASSERT_EQ(page(), u"GameSettings"_s);
    }

    AppController &controller() { return m_interface->controller(); }
    // Looked up through Qt's object tree, so the statistics object has to stay a descendant of the
    // controller.
    GameStatistics &statistics() { return *controller().findChild<GameStatistics *>(); }
    // Moves the virtual clock in steps of 0.1 s, at most 900 of them, so a condition has 90
    // virtual seconds to come true. It is tested before the first step, so one that already holds
    // costs no time. It is called once more at the end and therefore must not change anything.
    void advanceUntil(const std::function<bool()> &condition)
    {
        for (int step = 0; step < 900 && !condition(); ++step)
            m_clock.advance(0.1);
        ASSERT_TRUE(condition());
    }
    // Answers as a player at the keyboard would: the row is selected first, because Return
    // confirms the selected one. sendEvent() delivers the key before it returns.
    void answer(int row)
    {
        selector().setSelectedRow(row);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&selector(), &press);
    }
    // One question: 'R' right, 'W' wrong, 'U' left to time out.
    void play(char how)
    {
        // The selector takes no answer until it is enabled. The pause after it gives the answer a
        // time above zero.
        advanceUntil([this] { return selector().enabled(); });
        m_clock.advance(1.5);
        // Asked of the controller for the question now open, so the tests need not know what the
        // random seed drew. A wrong answer is the next of the five rows, wrapping round: for right
        // row 4 it is row 0.
        const int right = controller().quizProgress().correctAnswerRow;
        if (how == 'R')
            answer(right);
        else if (how == 'W')
            answer((right + 1) % 5);
        else
            advanceUntil([this] { return !selector().enabled(); });
        // The question is over once the selector is hidden. The page is tested as well because the
        // last question leads away from the quiz.
        advanceUntil([this] { return selector().gameControllerHidden() || page() != u"Quiz"_s; });
    }
    // Plays a quiz to its end, one letter per question as play() takes them, and returns on the
    // hall of fame.
    void playQuiz(const char *answers)
    {
        controller().startQuiz(nullptr);
        ASSERT_EQ(page(), u"Quiz"_s);
        for (const char *how = answers; *how; ++how)
            play(*how);
        m_responder.queueSheetAnswer(0); // a name sheet, if one comes, is declined
        advanceUntil([this] { return page() == u"HallOfFame"_s; });
    }
    // Lets the worker finish and its answers, and an alert waiting its turn, come.
    void settle()
    {
        // The order matters: the worker has to finish before its queued answers can be delivered,
        // and those may raise an alert that needs the clock to move on. The second round of events
        // delivers what that step posted.
        statistics().recorder().waitForWrites();
        QCoreApplication::processEvents();
        m_clock.advance(1.0);
        QCoreApplication::processEvents();
    }
    // Counts from the start of the test, not since the last call, so a count that stays at one
    // after another quiz means nothing new was told.
    std::vector<PanelRecord> alerts() const
    {
        return shownPanels(m_responder, PanelRecord::Kind::Alert);
    }
    // Reads through a connection of its own. The -1 keeps a database that would not open from
    // passing for an empty one.
    std::int64_t storedQuizzes()
    {
        StatisticsStore store(databasePath(), StatisticsStore::Access::ReadOnly);
        return store.open() ? store.quizCount() : -1;
    }
};

TEST_F(StatisticsGameTest, EveryQuizIsStoredAndInspectReadsItBack)
{
    launch();
    auto *menuItem = widget<QAction>("actionStatistics");
    playQuiz("RWURW");
    // A reference, not a copy: it is read near the end of the test, when it has to show the
    // questions of the second quiz.
    const QuizCourse &course = controller().course();
    settle();
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(menuItem->isEnabled());
    // A second quiz, ended after its first question.
    controller().startQuiz(nullptr);
    EXPECT_FALSE(menuItem->isEnabled()) << "closed during a quiz";
    play('R');
    // The second question is open but unanswered when the game is ended, and it must not be
    // stored: one question is expected below.
    advanceUntil([this] { return selector().enabled(); });
    controller().endGame(nullptr);
    // Another process reads the file next, so the write has to be complete by now.
    settle();

    // The child process inherits the test's environment and so looks in the same data folder. The
    // 30 seconds are real time, not the virtual clock's.
    QProcess inspect;
    inspect.start(QStringLiteral(TONRIX_INSPECT), {u"stats"_s, u"--json"_s});
    ASSERT_TRUE(inspect.waitForFinished(30000));
    ASSERT_EQ(inspect.exitCode(), 0) << inspect.readAllStandardError().toStdString();
    const QJsonObject root = QJsonDocument::fromJson(inspect.readAllStandardOutput()).object();
    EXPECT_EQ(root[u"schemaVersion"_s].toInt(), StatisticsStore::kSchemaVersion);
    const QJsonObject all = root[u"all"_s].toObject();
    EXPECT_EQ(all[u"quizzes"_s].toInt(), 2);
    EXPECT_EQ(all[u"endedEarly"_s].toInt(), 1);
    const QJsonArray quizzes = root[u"lastQuizzes"_s].toArray();
    // Oldest first: entry 0 is the full quiz, entry 1 the one ended early.
    ASSERT_EQ(quizzes.size(), 2);
    const QJsonObject first = quizzes[0].toObject();
    EXPECT_EQ(first[u"playlist"_s].toString(), u"Evening Mix"_s);
    EXPECT_EQ(first[u"playlistID"_s].toInt(), 1);
    EXPECT_EQ(first[u"mode"_s].toString(), u"solo"_s);
    EXPECT_FALSE(first[u"endedEarly"_s].toBool());
    EXPECT_TRUE(first[u"library"_s].toString().endsWith(u"iTunes Music Library.xml"_s));
    const QJsonArray questions = first[u"questions"_s].toArray();
    ASSERT_EQ(questions.size(), 5);
    // The letters R, W, U, R, W as the tool names them.
    const char *results[] = {"right", "wrong", "unanswered", "right", "wrong"};
    for (int i = 0; i < 5; ++i) {
        const QJsonObject question = questions[i].toObject();
        EXPECT_EQ(question[u"result"_s].toString(), QString::fromLatin1(results[i])) << i;
        EXPECT_TRUE(question[u"title"_s].toString().startsWith(u"Song "_s));
        EXPECT_EQ(question[u"answers"_s].toArray().size(), 5);
        EXPECT_TRUE(question[u"location"_s].toString().startsWith(u"file://"_s));
    }
    EXPECT_GT(questions[0].toObject()[u"points"_s].toInt(), 0);
    EXPECT_TRUE(questions[2].toObject()[u"answerGiven"_s].isNull());
    // Questions 0 and 3 were the right ones, so their points alone must make up the score.
    EXPECT_EQ(first[u"score"_s].toInt(), questions[0].toObject()[u"points"_s].toInt() +
                                             questions[3].toObject()[u"points"_s].toInt());
    const QJsonObject second = quizzes[1].toObject();
    EXPECT_TRUE(second[u"endedEarly"_s].toBool());
    EXPECT_EQ(second[u"questions"_s].toArray().size(), 1);
    EXPECT_EQ(second[u"questions"_s].toArray()[0].toObject()[u"title"_s].toString(),
              course.questions().front().title);

    // The window, from the hall-of-fame page.
    widget<QPushButton>("hallOfFameStatisticsButton")->click();
    QDialog *window = statistics().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The window's figures come through the worker too, so the label is read after settling.
    settle();
    EXPECT_EQ(window->findChild<QLabel *>(u"statisticsQuizzes"_s)->text(), u"2 (1 ended early)"_s);

    // "Export Statistics…": a row per question after the header; a file
    // that cannot be written is told of.
    const QString csv = m_home.filePath(u"Exported"_s);
    // Queued before the click, which asks for the file name. The name has no extension, so the
    // file found below shows that ".csv" was added.
    m_responder.queueSavePanelAnswer(csv);
    window->findChild<QPushButton *>(u"exportStatisticsButton"_s)->click();
    settle();
    QFile exported(csv + u".csv"_s);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << "the extension added";
    // Seven line ends: the header, five questions of the first quiz and one of the second.
    EXPECT_EQ(exported.readAll().count("\r\n"), 1 + 5 + 1);
    EXPECT_TRUE(alerts().empty());
    // The folder does not exist, so the file cannot be created there.
    m_responder.queueSavePanelAnswer(m_home.filePath(u"no such folder/Exported.csv"_s));
    window->findChild<QPushButton *>(u"exportStatisticsButton"_s)->click();
    settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, u"Your statistics could not be exported."_s);
}

TEST_F(StatisticsGameTest, ALockedDatabaseIsToldOnceAndItsQuizzesAreKeptForLater)
{
    {
        // Makes the database with its tables and closes it again, so that the lock is all that
        // stands in the way of the writes.
        StatisticsStore store(databasePath());
        ASSERT_TRUE(store.open());
    }
    QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other-program"_s);
    other.setDatabaseName(databasePath());
    ASSERT_TRUE(other.open());
    // Held through both quizzes below, so neither can be written.
    ASSERT_TRUE(QSqlQuery(other).exec(u"BEGIN EXCLUSIVE"_s));
    launch();
    for (int quiz = 0; quiz < 2; ++quiz) {
        playQuiz("RRWRR");
        settle();
    }
    ASSERT_EQ(alerts().size(), 1u) << "told once per run";
    EXPECT_EQ(alerts()[0].title, u"Your statistics could not be saved."_s);
    EXPECT_TRUE(alerts()[0].message.contains(databasePath())) << alerts()[0].message.toStdString();
    ASSERT_TRUE(QSqlQuery(other).exec(u"COMMIT"_s));
    other.close();
    // Qt wants no handle left on a connection when it is removed, so this one is emptied first.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"other-program"_s);
    // The lock is gone, and this quiz's write has to take the two kept ones along.
    playQuiz("WRRRR");
    settle();
    EXPECT_EQ(storedQuizzes(), 3) << "the two kept, then the third";
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(StatisticsGameTest, ADamagedFileIsSetAsideOnceAndTheGameGoesOn)
{
    // Written before launch(), so the game meets the damaged file the first time it uses the
    // database.
    testlibrary::writeFile(databasePath(), "no database at all");
    launch();
    playQuiz("RRRRR");
    settle();
    // The second quiz goes into the new file and must raise no further alert.
    playQuiz("RWRWR");
    settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, u"Your statistics file was damaged."_s);
    EXPECT_TRUE(QFile::exists(databasePath() + u".damaged"_s));
    // Both quizzes count, including the one whose write came upon the damage.
    EXPECT_EQ(storedQuizzes(), 2);
}

} // namespace
