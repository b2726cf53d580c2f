// The statistics store on temporary databases: a quiz written and read back
// whole, the migration of an older schema, damaged, foreign and newer files,
// a lock held by another program, read-only access, and the recorder's
// worker, which must never make the game wait and keeps what it could not
// write. The read-only folder and the full disk run in a helper process of
// their own mount namespace.
#include "Source/statistics/StatisticsStore.h"
#include "Source/statistics/StatisticsRecorder.h"

#include "StatisticsSamples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statisticssamples;

namespace {

// A connection of the test's own, as another program would hold one.
class OtherProgram
{
public:
    // The connection name is fixed, so one of these may exist at a time: adding a second under the
    // same name would replace the first. The tests keep them in blocks for that reason.
    explicit OtherProgram(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name());
        db.setDatabaseName(path);
        // With no waiting, a statement that meets a lock fails at once instead of holding up the
        // test.
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~OtherProgram()
    {
        // The false keeps Qt from opening the connection again just to close it. The handle is a
        // temporary and gone by the next line, as removeDatabase() needs.
        QSqlDatabase::database(name(), false).close();
        QSqlDatabase::removeDatabase(name());
    }
    // Runs one statement and keeps the first column of its first row for value(). A statement that
    // gives no row, or fails, leaves a null value there. The query ends with the call, so it holds
    // no read open on the database.
    bool exec(const QString &statement)
    {
        QSqlQuery query(QSqlDatabase::database(name(), false));
        const bool ran = query.exec(statement);
        EXPECT_TRUE(ran) << statement.toStdString() << ": "
                         << query.lastError().text().toStdString();
        m_last = ran && query.next() ? query.value(0) : QVariant();
        return ran;
    }
    QVariant value() const { return m_last; }

private:
    static QString name() { return u"other-program"_s; }
    QVariant m_last;
};

// A solo quiz played to its end and a party ended early. The totals agree with the questions: 17
// points are 9 and 8 for two right answers, with one unanswered. The party's playlist name has a
// comma and quotes, and its question count is 4 for two asked.
std::vector<QuizRecord> sampleQuizzes()
{
    return {quiz(u"Road Trip"_s, 7, 1, {player(QString(), 17, 2, 0, 1)},
                 {question(u"Blue Hour"_s, u"Sleepwalkers"_s, 0, 0, 1.25, 9),
                  question(u"Copper Sky"_s, u"Orla Finch"_s, 2, 2, 10.0, 0),
                  question(u"Satellites"_s, u"Pilar Vance"_s, 3, 0, 2.5, 8)}),
            quiz(u"Party, \"Mix\""_s, 9, 2,
                 {player(u"Ann"_s, 9, 1, 0, 0), player(u"Bob"_s, 0, 0, 1, 0)},
                 {question(u"Open Road"_s, u"Hollis Grant"_s, 1, 0, 1.0, 9, 0),
                  question(u"Velvet Rope"_s, u"Marlowes"_s, 4, 1, 3.0, 0, 1)},
                 true)};
}

// Compares field by field, so a failure names the field that differs. The ids agree only if
// `written` is the vector that went through write(), which fills them in. Without answers, the
// list read has to be empty, not merely different.
void expectSame(const QuizRecord &read, const QuizRecord &written, bool withAnswers)
{
    EXPECT_EQ(read.id, written.id);
    EXPECT_EQ(read.playedAt, written.playedAt);
    EXPECT_EQ(read.library, written.library);
    EXPECT_EQ(read.playlistID, written.playlistID);
    EXPECT_EQ(read.playlistName, written.playlistName);
    EXPECT_EQ(read.questionCount, written.questionCount);
    EXPECT_EQ(read.endedEarly, written.endedEarly);
    // The sizes are asserted because the loop indexes both lists; the questions below are treated
    // alike.
    ASSERT_EQ(read.players.size(), written.players.size());
    for (std::size_t i = 0; i < read.players.size(); ++i) {
        const QuizPlayer &a = read.players[i], &b = written.players[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.score, b.score);
        EXPECT_EQ(a.answeredCorrectly, b.answeredCorrectly);
        EXPECT_EQ(a.answeredIncorrectly, b.answeredIncorrectly);
        EXPECT_EQ(a.unansweredQuestions, b.unansweredQuestions);
    }
    ASSERT_EQ(read.questions.size(), written.questions.size());
    for (std::size_t i = 0; i < read.questions.size(); ++i) {
        const AskedQuestion &a = read.questions[i], &b = written.questions[i];
        EXPECT_EQ(a.title, b.title);
        EXPECT_EQ(a.artist, b.artist);
        EXPECT_EQ(a.album, b.album);
        EXPECT_EQ(a.persistentID, b.persistentID);
        EXPECT_EQ(a.location, b.location);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.answers, withAnswers ? b.answers : QStringList());
        EXPECT_EQ(a.correctRow, b.correctRow);
        EXPECT_EQ(a.chosenRow, b.chosenRow);
        EXPECT_EQ(a.player, b.player);
        EXPECT_EQ(a.result, b.result);
        EXPECT_DOUBLE_EQ(a.answerSeconds, b.answerSeconds);
        EXPECT_EQ(a.points, b.points);
    }
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. It is closed on return, so the bytes are on hand for the store
// that opens it next.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives a test a temporary folder of its own, deleted afterwards with the database and whatever
// lies beside it.
class StatisticsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString path() const { return m_folder.filePath(u"Statistics.sqlite"_s); }

    // Asks for whole quizzes, with the answers offered, in the order the store hands them out.
    std::vector<QuizRecord> readAll(StatisticsStore &store)
    {
        std::vector<QuizRecord> all;
        EXPECT_TRUE(store.forEachQuiz([&all](const QuizRecord &q) { all.push_back(q); },
                                      StatisticsStore::Detail::Whole));
        return all;
    }

    QTemporaryDir m_folder;
};

TEST_F(StatisticsStoreTest, AWholeQuizIsWrittenAndReadBack)
{
    // Not const: write() puts the new ids into these records, and the comparisons below need them.
    std::vector<QuizRecord> written = sampleQuizzes();
    {
        StatisticsStore store(path());
        ASSERT_TRUE(store.open());
        const StoreResult result = store.write(written);
        ASSERT_TRUE(result) << result.reason.toStdString();
        EXPECT_GT(written[0].id, 0);
        EXPECT_GT(written[1].id, written[0].id);
        // In WAL mode, so readers never wait for the game.
        OtherProgram reader(path());
        reader.exec(u"PRAGMA journal_mode"_s);
        EXPECT_EQ(reader.value().toString(), u"wal"_s);
    }
    // A new store on the same file, so what is read comes from the database and not from the one
    // that wrote it.
    StatisticsStore store(path());
    ASSERT_TRUE(store.open());
    EXPECT_EQ(store.schemaVersion(), StatisticsStore::kSchemaVersion);
    const std::vector<QuizRecord> all = readAll(store);
    ASSERT_EQ(all.size(), 2u);
    for (std::size_t i = 0; i < all.size(); ++i)
        expectSame(all[i], written[i], true);
    EXPECT_TRUE(all[1].isParty());
    // The figures' reading leaves the answers offered out.
    std::vector<QuizRecord> lean;
    ASSERT_TRUE(store.forEachQuiz([&lean](const QuizRecord &q) { lean.push_back(q); }));
    ASSERT_EQ(lean.size(), 2u);
    expectSame(lean[0], written[0], false);
    std::vector<QuizRecord> last;
    // One quiz asked for, so the newest must come: the second of the two, with its answers.
    ASSERT_TRUE(store.lastQuizzes(1, last));
    ASSERT_EQ(last.size(), 1u);
    expectSame(last[0], written[1], true);
    EXPECT_EQ(store.quizCount(), 2);
}

TEST_F(StatisticsStoreTest, AVersion1DatabaseIsMigratedAndKeepsItsQuizzes)
{
    {
        // The tables as the first version wrote them, with one quiz.
        OtherProgram old(path());
        // The questions table has no column for a persistent ID or a location. The migration has
        // to make room for both, as the quizzes written afterwards must come back with them. The
        // version number is set last, once the tables and their rows are there.
        for (const QString &statement :
             {u"CREATE TABLE quizzes (id INTEGER PRIMARY KEY, played_at TEXT NOT NULL,"
              " library TEXT NOT NULL, playlist_id INTEGER, playlist_name TEXT NOT NULL,"
              " question_count INTEGER NOT NULL, party INTEGER NOT NULL,"
              " ended_early INTEGER NOT NULL)"_s,
              u"CREATE TABLE players (quiz_id INTEGER NOT NULL, position INTEGER NOT NULL,"
              " name TEXT NOT NULL, score INTEGER NOT NULL, right_answers INTEGER NOT NULL,"
              " wrong_answers INTEGER NOT NULL, unanswered INTEGER NOT NULL,"
              " PRIMARY KEY (quiz_id, position)) WITHOUT ROWID"_s,
              u"CREATE TABLE questions (quiz_id INTEGER NOT NULL, position INTEGER NOT NULL,"
              " title TEXT NOT NULL, artist TEXT NOT NULL, album TEXT NOT NULL,"
              " kind INTEGER NOT NULL, answers TEXT NOT NULL, correct_row INTEGER NOT NULL,"
              " chosen_row INTEGER, player INTEGER, result INTEGER NOT NULL,"
              " answer_seconds REAL NOT NULL, points INTEGER NOT NULL,"
              " PRIMARY KEY (quiz_id, position)) WITHOUT ROWID"_s,
              u"INSERT INTO quizzes VALUES (1, '2026-11-30T18:00:00.000Z', '/lib.xml', 3,"
              " 'Old Mix', 1, 0, 0)"_s,
              u"INSERT INTO players VALUES (1, 0, '', 7, 1, 0, 0)"_s,
              u"INSERT INTO questions VALUES (1, 0, 'Old Song', 'Old Band', 'Old Album', 0,"
              " '[\"Old Song\",\"New Song\"]', 0, 0, 0, 0, 3.5, 7)"_s,
              u"PRAGMA user_version = 1"_s})
            old.exec(statement);
    }
    StatisticsStore store(path());
    ASSERT_TRUE(store.open());
    EXPECT_EQ(store.schemaVersion(), 2);
    // New quizzes in the migrated file show that it can be written as well as read, and that the
    // old quiz keeps its place before them.
    std::vector<QuizRecord> more = sampleQuizzes();
    ASSERT_TRUE(store.write(more));
    const std::vector<QuizRecord> all = readAll(store);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].playlistName, u"Old Mix"_s);
    ASSERT_EQ(all[0].questions.size(), 1u);
    EXPECT_EQ(all[0].questions[0].title, u"Old Song"_s);
    EXPECT_EQ(all[0].questions[0].answers, QStringList({u"Old Song"_s, u"New Song"_s}));
    EXPECT_TRUE(all[0].questions[0].persistentID.isEmpty()) << "none was kept then";
    expectSame(all[1], more[0], true);
    // Reads the version from the file through another connection, since the store's own answer
    // would not prove that it was saved.
    OtherProgram check(path());
    check.exec(u"PRAGMA user_version"_s);
    EXPECT_EQ(check.value().toInt(), 2);
}

// Files the store cannot use: set aside with their bytes, and a new one begun.
TEST_F(StatisticsStoreTest, DamagedFilesAreSetAsideAndANewOneBegun)
{
    // Builds a real database and then spoils it. Two hundred quizzes make it large enough to have
    // pages past the first two. Closing the store at the end of the block lets SQLite move its
    // write-ahead log into the main file, so the bytes read afterwards are complete. Every 97th
    // byte is overwritten, about 42 in 4096.
    const auto damagedPages = [this] {
        {
            StatisticsStore store(path());
            EXPECT_TRUE(store.open());
            std::vector<QuizRecord> many;
            for (int i = 0; i < 200; ++i)
                many.push_back(sampleQuizzes()[0]);
            EXPECT_TRUE(store.write(many));
        }
        QByteArray bytes = contents(path());
        // Past the header and the schema page: the tables' own pages.
        for (qsizetype i = 8192; i < bytes.size() - 4096; i += 97)
            bytes[i] = char(0xA5);
        return bytes;
    };
    // A sound SQLite file, but without the store's tables: nothing in it is broken, and still the
    // store must not take it for its own.
    const auto foreign = [this] {
        {
            OtherProgram other(path());
            other.exec(u"CREATE TABLE photos (id INTEGER)"_s);
        }
        return contents(path());
    };
    // The truncated header is given with its length because it holds zero bytes, at the first of
    // which QByteArray would otherwise stop. The 19 are the 18 bytes written out and the literal's
    // closing zero.
    const struct
    {
        const char *what;
        // Called inside the loop, after the folder is emptied, as two of the cases first build a
        // database at path() themselves.
        std::function<QByteArray()> make;
    } cases[] = {
        {"not a database", [] { return QByteArray("<plist>this is no database</plist>\n"); }},
        {"a truncated header", [] { return QByteArray("SQLite format 3\0\x10\0", 19); }},
        {"another program's database", foreign},
        {"damaged pages", damagedPages},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        // Starts from an empty folder: a ".damaged" file left by the case before would push this
        // one's to another name.
        QDir(m_folder.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder.path()));
        const QByteArray bytes = each.make();
        writeBytes(path(), bytes);
        // A log left from building the file belongs to other bytes, and SQLite might apply it to
        // these.
        QFile::remove(path() + u"-wal"_s);
        QFile::remove(path() + u"-shm"_s);
        StatisticsStore store(path());
        const StoreResult opened = store.open();
        // Opening succeeds even so, because the store has moved the file away and begun a new one;
        // setAsidePath() tells where the old one went.
        ASSERT_TRUE(opened) << opened.reason.toStdString();
        EXPECT_EQ(store.setAsidePath(), path() + u".damaged"_s);
        EXPECT_EQ(contents(path() + u".damaged"_s), bytes) << "kept as it was";
        std::vector<QuizRecord> one = {sampleQuizzes()[0]};
        ASSERT_TRUE(store.write(one));
        // Exactly the quiz just written, with nothing carried over from the file set aside.
        EXPECT_EQ(store.quizCount(), 1);
    }
    // A second damaged file does not take the first one's place.
    writeBytes(path() + u".damaged"_s, "first");
    {
        // Opens the sound database left by the last case.
        StatisticsStore store(path());
        ASSERT_TRUE(store.open());
    }
    writeBytes(path(), "garbage, again");
    QFile::remove(path() + u"-wal"_s);
    StatisticsStore store(path());
    ASSERT_TRUE(store.open());
    // The first name is taken, so the number 2 is added, and the earlier file keeps its bytes.
    EXPECT_EQ(store.setAsidePath(), path() + u".damaged.2"_s);
    EXPECT_EQ(contents(path() + u".damaged"_s), "first");
}

TEST_F(StatisticsStoreTest, ANewerSchemaIsReadButNeverChanged)
{
    {
        StatisticsStore store(path());
        ASSERT_TRUE(store.open());
        std::vector<QuizRecord> quizzes = sampleQuizzes();
        ASSERT_TRUE(store.write(quizzes));
    }
    {
        OtherProgram later(path());
        // Any number above the store's own version would do; the tables stay as they are.
        later.exec(u"PRAGMA user_version = 9"_s);
    }
    StatisticsStore store(path());
    // The status is not success, but the store stays open for reading, as the last line of the
    // test needs.
    const StoreResult opened = store.open();
    EXPECT_EQ(opened.status, StoreStatus::NewerSchema);
    EXPECT_TRUE(store.setAsidePath().isEmpty()) << "a later version's file is no damage";
    std::vector<QuizRecord> quizzes = sampleQuizzes();
    EXPECT_FALSE(store.write(quizzes));
    EXPECT_EQ(readAll(store).size(), 2u) << "its known columns still read";
}

TEST_F(StatisticsStoreTest, ALockHeldByAnotherProgramFailsTheWriteUntilItIsReleased)
{
    {
        // The tables are made before the lock is taken; otherwise the open below would have to
        // write and fail.
        StatisticsStore store(path());
        ASSERT_TRUE(store.open());
    }
    OtherProgram other(path());
    other.exec(u"BEGIN EXCLUSIVE"_s);
    // The last argument is how long to wait for a lock, in milliseconds: short here, since the
    // lock is not released until the write has failed.
    StatisticsStore store(path(), StatisticsStore::Access::ReadWrite, 50);
    ASSERT_TRUE(store.open()) << "open reads only";
    std::vector<QuizRecord> quizzes = sampleQuizzes();
    const StoreResult locked = store.write(quizzes);
    EXPECT_EQ(locked.status, StoreStatus::Locked) << locked.reason.toStdString();
    // The records are unchanged by the failure, so the same vector can be written again below.
    EXPECT_EQ(quizzes[0].id, 0) << "nothing written, nothing numbered";
    other.exec(u"COMMIT"_s);
    ASSERT_TRUE(store.write(quizzes));
    EXPECT_EQ(store.quizCount(), 2);
}

TEST_F(StatisticsStoreTest, ReadOnlyAccessMakesAndChangesNothing)
{
    {
        StatisticsStore missing(path(), StatisticsStore::Access::ReadOnly);
        // A missing file is no error for a reader: it opens as a database without quizzes.
        ASSERT_TRUE(missing.open());
        EXPECT_EQ(readAll(missing).size(), 0u);
        EXPECT_FALSE(QFileInfo::exists(path())) << "no file made";
    }
    {
        StatisticsStore store(path());
        ASSERT_TRUE(store.open());
        std::vector<QuizRecord> quizzes = sampleQuizzes();
        ASSERT_TRUE(store.write(quizzes));
    }
    // Taken after the writing store has closed, so the comparison below covers the reader alone.
    const QByteArray before = contents(path());
    {
        StatisticsStore reader(path(), StatisticsStore::Access::ReadOnly);
        const StoreResult opened = reader.open();
        ASSERT_TRUE(opened) << opened.reason.toStdString();
        EXPECT_EQ(readAll(reader).size(), 2u);
        std::vector<QuizRecord> quizzes = sampleQuizzes();
        EXPECT_FALSE(reader.write(quizzes));
    }
    EXPECT_EQ(contents(path()), before);
    // Opening a database in WAL mode can leave "-wal" and "-shm" files; they would show up in this
    // list.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList({u"Statistics.sqlite"_s}))
        << "no journal left beside it";
    // A damaged file is told of, not moved.
    writeBytes(path(), "no database");
    StatisticsStore reader(path(), StatisticsStore::Access::ReadOnly);
    EXPECT_EQ(reader.open().status, StoreStatus::Damaged);
    EXPECT_FALSE(QFileInfo::exists(path() + u".damaged"_s));
}

// The recorder never holds the game up: record() returns while another
// program holds the lock, and the write goes through once it is released.
TEST_F(StatisticsStoreTest, RecordingNeverWaitsForTheDatabase)
{
    {
        // Makes the tables first, so the recorder has nothing to wait for but the lock.
        StatisticsStore store(path());
        ASSERT_TRUE(store.open());
    }
    OtherProgram other(path());
    other.exec(u"BEGIN EXCLUSIVE"_s);
    {
        // Waits up to a minute for the lock, on its own thread.
        StatisticsRecorder recorder(path(), nullptr, 60000);
        // Both spies are in place before record(), so no signal can be missed.
        QSignalSpy written(&recorder, &StatisticsRecorder::written);
        QSignalSpy failed(&recorder, &StatisticsRecorder::writeFailed);
        recorder.record(sampleQuizzes()[0]);
        // Back here at once; had record() waited, the lock would still be held.
        other.exec(u"COMMIT"_s);
        // Blocks this thread until the worker is done, but runs no events. The signal arrives
        // while wait() runs the event loop, and wait() counts just the signals that come after it
        // was called.
        recorder.waitForWrites();
        ASSERT_TRUE(written.wait(5000));
        EXPECT_EQ(failed.count(), 0);
    }
    // The recorder is gone by the end of its block, so this count comes from the file alone.
    StatisticsStore store(path());
    ASSERT_TRUE(store.open());
    EXPECT_EQ(store.quizCount(), 1);
}

TEST_F(StatisticsStoreTest, AQuizThatCannotBeWrittenIsTriedAgainWithTheNext)
{
    {
        StatisticsStore store(path());
        ASSERT_TRUE(store.open());
    }
    OtherProgram other(path());
    // Waits 20 ms for a lock, so the first write gives up quickly.
    StatisticsRecorder recorder(path(), nullptr, 20);
    QSignalSpy written(&recorder, &StatisticsRecorder::written);
    QSignalSpy failed(&recorder, &StatisticsRecorder::writeFailed);
    other.exec(u"BEGIN EXCLUSIVE"_s);
    recorder.record(sampleQuizzes()[0]);
    // The first write has to fail before the lock is released; with COMMIT any earlier it might
    // still succeed and there would be nothing to keep.
    recorder.waitForWrites();
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(failed.first().at(0).toString(), path());
    other.exec(u"COMMIT"_s);
    // Recording the second quiz is what sets off the new attempt at the first.
    recorder.record(sampleQuizzes()[1]);
    recorder.waitForWrites();
    ASSERT_TRUE(written.wait(5000));
    EXPECT_EQ(failed.count(), 1);
    std::vector<QuizRecord> all;
    // The function fills `all` by reference, possibly after this call has returned, so `all` must
    // outlive it and is not read until waitForWrites() is through.
    recorder.runWithStore([&all](StatisticsStore *store, const StoreResult &) {
        store->forEachQuiz([&all](const QuizRecord &q) { all.push_back(q); });
    });
    recorder.waitForWrites();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].playlistName, u"Road Trip"_s) << "the first, kept and written first";
}

// On a real read-only folder and a real full disk, in a helper process of a
// mount namespace of its own (root only; said loudly when skipped).
TEST_F(StatisticsStoreTest, AReadOnlyFolderAndAFullDiskFailTheWriteAndLoseNothingLater)
{
    // Each mode gets a folder and a helper process of its own. Exit code 0 means the helper's
    // checks held, 77 that the mode could not be run here; any other code fails the test with what
    // the helper said.
    for (const char *mode : {"read-only", "full-disk"}) {
        SCOPED_TRACE(mode);
        const QString folder = m_folder.filePath(QString::fromLatin1(mode));
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcess helper;
        helper.start(QStringLiteral(STATISTICS_FAULT_HELPER), {QString::fromLatin1(mode), folder});
        ASSERT_TRUE(helper.waitForFinished(60000));
        // Both output channels are joined, so the reason is shown wherever the helper printed it.
        const QString said = QString::fromLocal8Bit(helper.readAllStandardOutput()).trimmed() +
                             QString::fromLocal8Bit(helper.readAllStandardError()).trimmed();
        if (helper.exitCode() == 77) {
            // Printed because the test goes on to the next mode and can still pass, which would
            // hide the skip.
            std::printf("SKIPPED %s: %s\n", mode, qPrintable(said));
            continue;
        }
        EXPECT_EQ(helper.exitCode(), 0) << said.toStdString();
    }
}

} // namespace
