/*
 * Saves finished quizzes to an SQLite file and reads them back through one named Qt connection per
 * store. open() comes first: openOnce() connects, checks the file and hands over to
 * createOrMigrate(), and a damaged file is moved out of the way before a second try. write()
 * inserts a quiz row, then its players and questions under that row's id, while forEachQuiz() and
 * lastQuizzes() both end in readQuizzes(), which joins the three tables again. The methods share
 * m_version, which decides whether writing is allowed and which columns are read, and m_empty,
 * which stands for a read-only store with no file behind it.
 */
#include "Source/statistics/StatisticsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>

#include <atomic>

namespace {

// The tables as version 1 made them. Version 2 added the questions'
// track_persistent_id and track_location, which tell the same song apart
// across quizzes where titles repeat.
const char *const kCreateVersion1[] = {
    "CREATE TABLE quizzes ("
    " id INTEGER PRIMARY KEY,"
    " played_at TEXT NOT NULL," // ISO 8601, UTC
    " library TEXT NOT NULL,"
    " playlist_id INTEGER," // null when the playlist has none
    " playlist_name TEXT NOT NULL,"
    " question_count INTEGER NOT NULL,"
    " party INTEGER NOT NULL,"
    " ended_early INTEGER NOT NULL)",
    "CREATE TABLE players ("
    " quiz_id INTEGER NOT NULL REFERENCES quizzes(id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " right_answers INTEGER NOT NULL,"
    " wrong_answers INTEGER NOT NULL,"
    " unanswered INTEGER NOT NULL,"
    " PRIMARY KEY (quiz_id, position)) WITHOUT ROWID",
    "CREATE TABLE questions ("
    " quiz_id INTEGER NOT NULL REFERENCES quizzes(id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL,"
    " title TEXT NOT NULL,"
    " artist TEXT NOT NULL,"
    " album TEXT NOT NULL,"
    " kind INTEGER NOT NULL,"
    " answers TEXT NOT NULL," // a JSON array, top to bottom
    " correct_row INTEGER NOT NULL,"
    " chosen_row INTEGER,"      // null when nobody answered
    " player INTEGER,"          // who answered, null when nobody did
    " result INTEGER NOT NULL," // 0 right, 1 wrong, 2 unanswered
    " answer_seconds REAL NOT NULL,"
    " points INTEGER NOT NULL,"
    " PRIMARY KEY (quiz_id, position)) WITHOUT ROWID",
};
// SQLite adds a NOT NULL column only with a default that is not null, and rows already stored take
// that default. A new database runs these steps too, straight after the version 1 tables, so both
// routes end in the same schema.
const char *const kMigrateTo2[] = {
    "ALTER TABLE questions ADD COLUMN track_persistent_id TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE questions ADD COLUMN track_location TEXT NOT NULL DEFAULT ''",
};

// Sorts an SQLite error into the few cases a caller can act on. Extended codes keep the primary
// one in their low byte: 517 (busy, stale snapshot) & 0xff is 5, so it counts as Locked. An error
// without a number converts to 0 and ends as Failed.
StoreStatus statusOf(const QSqlError &error)
{
    // The SQLite result code, without its extended part.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return StoreStatus::Locked;
    case 8: // SQLITE_READONLY
        return StoreStatus::ReadOnly;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return StoreStatus::Damaged;
    case 13: // SQLITE_FULL
        return StoreStatus::DiskFull;
    case 14: // SQLITE_CANTOPEN
        return StoreStatus::CannotOpen;
    default:
        return StoreStatus::Failed;
    }
}

// The status is never Ok here, even for an error that was not set, so a query that ran but gave no
// row can be passed in as well and still comes out as Failed.
StoreResult failure(const QSqlError &error)
{
    QString reason = error.databaseText();
    if (reason.isEmpty())
        reason = error.text();
    return {statusOf(error), reason};
}

// The order of the list is kept, since correct_row and chosen_row are stored apart from it as row
// numbers. An empty list becomes [], which satisfies the NOT NULL column.
QString answersText(const QStringList &answers)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(answers)).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON array yields an empty list rather than an error, and an element that is
// not a string becomes an empty one, so the other rows keep their places.
QStringList answersFromText(const QString &text)
{
    QStringList answers;
    for (const QJsonValue &value : QJsonDocument::fromJson(text.toUtf8()).array())
        answers.append(value.toString());
    return answers;
}

// A null QString binds as SQL NULL; the text columns take none.
QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// The null carries a type, but SQLite stores a plain NULL. The value is evaluated even when it is
// not present, so callers must pass an expression that is valid in both cases.
QVariant nullable(bool present, const QVariant &value)
{
    return present ? value : QVariant(QMetaType(QMetaType::LongLong));
}

} // namespace

QString StatisticsStore::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tonrix/Statistics.sqlite");
}

StatisticsStore::StatisticsStore(QString path, Access access, int busyTimeoutMs)
    : m_path(std::move(path)), m_access(access), m_busyTimeoutMs(busyTimeoutMs)
{
    // Qt keeps connections in one table for the whole process, by name, and adding a name again
    // replaces the earlier connection. The counter gives each store its own name, and being atomic
    // it does so for stores made on different threads too.
    static std::atomic<int> made{0};
    m_connection = QStringLiteral("tonrix-statistics-%1").arg(++made);
}

StatisticsStore::~StatisticsStore()
{
    close();
}

bool StatisticsStore::isOpen() const
{
    // An empty read-only store counts as open although it has no connection, so methods that need
    // a real one test m_empty as well. The false keeps database() from opening a closed connection
    // merely because it was asked about.
    return m_empty || QSqlDatabase::database(m_connection, false).isOpen();
}

void StatisticsStore::close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        // This handle must be gone before removeDatabase() runs, or Qt finds the connection still
        // in use and warns; the inner block ends its life in time.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Tries at most twice. Only a Damaged result in a read-write store leads to the second attempt,
// and whatever that attempt returns is final, so a file is moved aside at most once per call.
StoreResult StatisticsStore::open()
{
    // Cleared here and not in openOnce(), which runs again after setAside() and would wipe the
    // path just recorded.
    m_setAside.clear();
    StoreResult result = openOnce();
    if (result.status != StoreStatus::Damaged || m_access == Access::ReadOnly)
        return result;
    // The connection has to let go of the file before it is renamed, or it would go on working on
    // the moved one.
    close();
    if (StoreResult moved = setAside(); !moved)
        return moved;
    return openOnce();
}

// Takes the caller's word that the file is damaged and does not check it again. If the move fails
// the store stays closed, and write() then answers CannotOpen.
StoreResult StatisticsStore::beginAnew()
{
    m_setAside.clear();
    if (m_access == Access::ReadOnly)
        return {StoreStatus::ReadOnly, QStringLiteral("the database is read only here")};
    close();
    if (StoreResult moved = setAside(); !moved)
        return moved;
    return openOnce();
}

StoreResult StatisticsStore::openOnce()
{
    // Drops the connection and state of an earlier attempt, so the method can be called repeatedly
    // and no old version number outlives a failure.
    close();
    m_empty = false;
    m_version = 0;
    const bool readOnly = m_access == Access::ReadOnly;
    // SQLite cannot open a missing file read only, so the absence is remembered in m_empty and the
    // reading methods answer with no quizzes.
    if (readOnly && !QFileInfo::exists(m_path)) {
        m_empty = true;
        return {};
    }
    // SQLite makes the file but not its folders. mkpath() makes the missing parents and also
    // succeeds when the folder is already there.
    if (!readOnly && !QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return {StoreStatus::CannotOpen,
                QStringLiteral("cannot make the folder %1").arg(QFileInfo(m_path).absolutePath())};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
    if (readOnly) {
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        // With no writer about (no journal beside it), a reader would leave
        // a journal and an index of its own there: read the file as it
        // stands instead. Beside a running game, share its journal.
        if (!QFileInfo::exists(m_path + QStringLiteral("-wal"))) {
            options += QStringLiteral(";QSQLITE_OPEN_URI");
            // The path becomes part of a URI, so it is percent-encoded: a question mark in a
            // folder name turns into %3F and cannot be taken for the start of the parameters. With
            // immutable=1 SQLite takes no locks and looks for no changes in the file.
            db.setDatabaseName(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded) +
                               QStringLiteral("?immutable=1"));
        }
    }
    // Connect options take effect when the connection opens, so they must be set before open().
    db.setConnectOptions(options);
    if (!db.open())
        return failure(db.lastError());
    QSqlQuery query(db);
    // The first read of the file: where a file that is no database shows.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failure(query.lastError());
    m_version = query.value(0).toInt();
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next())
        return failure(query.lastError());
    // A sound file gives the single row "ok". Otherwise the rows describe problems, and the first
    // of them becomes the reason.
    if (query.value(0).toString() != u"ok")
        return {StoreStatus::Damaged, query.value(0).toString()};
    // Version 0 is what SQLite reports for a brand-new file, but also for a database whose maker
    // never set a version. The number of schema entries tells them apart: 0 means new and goes on
    // to be created, while 5 means someone else's tables, reported as Damaged so that open() moves
    // the file aside instead of adding to it.
    if (m_version == 0) {
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
            return failure(query.lastError());
        if (query.value(0).toInt() > 0)
            return {StoreStatus::Damaged, QStringLiteral("not a statistics database")};
    }
    // A read-only store stops before the version test and the migration. It takes an older or
    // newer schema as it finds it, and m_version tells readQuizzes() which columns to ask for.
    if (readOnly)
        return {};
    // The connection stays open and m_version stays set, so the quizzes can still be read after
    // this result, while write() refuses because the versions differ.
    if (m_version > kSchemaVersion)
        return {StoreStatus::NewerSchema,
                QStringLiteral("written by a later version of Tonrix (schema %1)").arg(m_version)};
    // WAL: the page and the diagnostics read while the game writes. NORMAL
    // keeps every committed quiz through a crash of the game; a power cut
    // may take the last one.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !query.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
        !query.exec(QStringLiteral("PRAGMA foreign_keys=ON")))
        return failure(query.lastError());
    // The settings above must come before this call, which begins a transaction: inside one,
    // SQLite will not switch to WAL and ignores a change of foreign_keys.
    return createOrMigrate();
}

// Runs just the steps the file lacks: from version 0 three tables, two columns and the version
// number, six statements in all; from version 1 the last three. SQLite rolls back schema changes
// like any others, so a failure leaves the file at its former version.
StoreResult StatisticsStore::createOrMigrate()
{
    if (m_version == kSchemaVersion)
        return {};
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    // IMMEDIATE takes the write lock at once, so another program's lock shows here and not halfway
    // through the steps.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failure(query.lastError());
    std::vector<const char *> steps;
    if (m_version < 1)
        steps.insert(steps.end(), std::begin(kCreateVersion1), std::end(kCreateVersion1));
    if (m_version < 2)
        steps.insert(steps.end(), std::begin(kMigrateTo2), std::end(kMigrateTo2));
    // The number is stamped inside the same transaction, so it cannot disagree with the tables. It
    // is written out by hand, and the assertion below stops the build if kSchemaVersion moves on
    // without it.
    steps.push_back("PRAGMA user_version = 2");
    static_assert(kSchemaVersion == 2, "a new version needs its steps here");
    for (const char *step : steps) {
        if (!query.exec(QString::fromLatin1(step))) {
            // Kept before the ROLLBACK, which runs on the same query and replaces its last error.
            const StoreResult failed = failure(query.lastError());
            query.exec(QStringLiteral("ROLLBACK"));
            return failed;
        }
    }
    // A COMMIT that fails, for instance on a lock, can leave the transaction open, and a later
    // BEGIN on this connection would then fail; hence the ROLLBACK.
    if (!query.exec(QStringLiteral("COMMIT"))) {
        const StoreResult failed = failure(query.lastError());
        query.exec(QStringLiteral("ROLLBACK"));
        return failed;
    }
    m_version = kSchemaVersion;
    return {};
}

// The connection must be closed before this is called, as open() and beginAnew() both see to.
// Names are tried in turn, .damaged, .damaged.2, .damaged.3, until one is free, so files set aside
// earlier are kept.
StoreResult StatisticsStore::setAside()
{
    QString target = m_path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = m_path + QStringLiteral(".damaged.%1").arg(n);
    if (!QFile::rename(m_path, target))
        return {StoreStatus::ReadOnly,
                QStringLiteral("cannot move the damaged %1 aside").arg(m_path)};
    // Its journal goes with it; the shared-memory index is SQLite's to make anew.
    QFile::rename(m_path + QStringLiteral("-wal"), target + QStringLiteral("-wal"));
    QFile::remove(m_path + QStringLiteral("-shm"));
    // Set only once the database file itself has moved, so setAsidePath() never names a move that
    // failed.
    m_setAside = target;
    return {};
}

// The ids are gathered apart and given to the records only after COMMIT, so a failed write leaves
// the caller's records as they were, ready to be passed in again.
StoreResult StatisticsStore::write(std::vector<QuizRecord> &records)
{
    if (m_empty || !isOpen())
        return {StoreStatus::CannotOpen, QStringLiteral("the database is not open")};
    if (m_access == Access::ReadOnly || m_version != kSchemaVersion)
        return {StoreStatus::NewerSchema, QStringLiteral("the database is read only here")};
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // Taking the write lock before the first insert puts the wait for another writer here, bounded
    // by the busy timeout.
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failure(begin.lastError());
    // Each statement is prepared once and run for many rows. Qt starts counting bound values
    // afresh after each exec(), so the next row binds from the first placeholder again.
    QSqlQuery quiz(db), player(db), question(db);
    quiz.prepare(QStringLiteral(
        "INSERT INTO quizzes (played_at, library, playlist_id, playlist_name, question_count,"
        " party, ended_early) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    player.prepare(QStringLiteral(
        "INSERT INTO players (quiz_id, position, name, score, right_answers, wrong_answers,"
        " unanswered) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    question.prepare(QStringLiteral(
        "INSERT INTO questions (quiz_id, position, track_persistent_id, track_location, title,"
        " artist, album, kind, answers, correct_row, chosen_row, player, result, answer_seconds,"
        " points) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Reads the error first, then undoes everything inserted since BEGIN, including earlier
    // records of the same call.
    const auto fail = [&db](const QSqlQuery &failed) {
        const StoreResult result = failure(failed.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return result;
    };
    std::vector<std::int64_t> ids;
    for (const QuizRecord &record : records) {
        // Stored in UTC with milliseconds: 20:30:00.250 at two hours ahead of UTC is written as
        // 18:30:00.250Z. readQuizzes() parses the same format.
        quiz.addBindValue(record.playedAt.toUTC().toString(Qt::ISODateWithMs));
        quiz.addBindValue(text(record.library));
        // The 0 merely fills the argument when there is no id; nullable() drops it for NULL, so a
        // real id of 0 stays distinct from none.
        quiz.addBindValue(
            nullable(record.playlistID.has_value(), qlonglong(record.playlistID.value_or(0))));
        quiz.addBindValue(text(record.playlistName));
        quiz.addBindValue(record.questionCount);
        quiz.addBindValue(int(record.isParty()));
        quiz.addBindValue(int(record.endedEarly));
        if (!quiz.exec())
            return fail(quiz);
        // The players and questions refer to this id, and with foreign keys on their inserts fail
        // unless the quiz row exists, so the quiz goes in first.
        const std::int64_t id = quiz.lastInsertId().toLongLong();
        ids.push_back(id);
        // The index becomes the position, which completes the primary key and brings the players
        // back in the same order.
        for (std::size_t i = 0; i < record.players.size(); ++i) {
            const QuizPlayer &who = record.players[i];
            // Placeholders are filled by order, so this list must follow the column list of the
            // INSERT exactly; the same goes for the questions below.
            for (const QVariant &value :
                 {QVariant(qlonglong(id)), QVariant(int(i)), text(who.name), QVariant(who.score),
                  QVariant(who.answeredCorrectly), QVariant(who.answeredIncorrectly),
                  QVariant(who.unansweredQuestions)})
                player.addBindValue(value);
            if (!player.exec())
                return fail(player);
        }
        for (std::size_t i = 0; i < record.questions.size(); ++i) {
            const AskedQuestion &asked = record.questions[i];
            // A negative chosenRow or player is stored as NULL, while 0 is a real row or player
            // and is kept. readQuizzes() turns the NULL back into -1.
            for (const QVariant &value :
                 {QVariant(qlonglong(id)), QVariant(int(i)), text(asked.persistentID),
                  text(asked.location), text(asked.title), text(asked.artist), text(asked.album),
                  QVariant(asked.kind), QVariant(answersText(asked.answers)),
                  QVariant(asked.correctRow), nullable(asked.chosenRow >= 0, asked.chosenRow),
                  nullable(asked.player >= 0, asked.player), QVariant(asked.result),
                  QVariant(asked.answerSeconds), QVariant(asked.points)})
                question.addBindValue(value);
            if (!question.exec())
                return fail(question);
        }
    }
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT")))
        return fail(commit);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].id = ids[i];
    return {};
}

// An empty store, a closed one and a failed query all give 0; the reason for a failure is not
// passed on.
std::int64_t StatisticsStore::quizCount() const
{
    if (m_empty || !isOpen())
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT count(*) FROM quizzes")) || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

StoreResult StatisticsStore::forEachQuiz(const std::function<void(const QuizRecord &)> &each,
                                         Detail detail) const
{
    return readQuizzes(QString(), each, detail);
}

// Finds the lowest id among the latest quizzes, then reads from there upwards. With ids 1, 2, 4,
// 7, 8 and a count of 3 the inner query picks 8, 7, 4, the minimum is 4, and the result is 4, 7,
// 8. Gaps in the ids therefore do not matter.
StoreResult StatisticsStore::lastQuizzes(int count, std::vector<QuizRecord> &quizzes) const
{
    quizzes.clear();
    // SQLite takes a negative LIMIT as no limit at all, so a count below zero must not reach the
    // query.
    if (m_empty || count <= 0)
        return {};
    if (!isOpen())
        return {StoreStatus::CannotOpen, QStringLiteral("the database is not open")};
    QSqlQuery first(QSqlDatabase::database(m_connection, false));
    first.prepare(
        QStringLiteral("SELECT min(id) FROM (SELECT id FROM quizzes ORDER BY id DESC LIMIT ?)"));
    first.addBindValue(count);
    if (!first.exec() || !first.next())
        return failure(first.lastError());
    // min() over no rows still gives one row, holding NULL: there are no quizzes yet, which is no
    // failure.
    if (first.value(0).isNull())
        return {};
    return readQuizzes(
        QString::number(first.value(0).toLongLong()),
        [&quizzes](const QuizRecord &record) { quizzes.push_back(record); }, Detail::Whole);
}

// Runs one query per table, all sorted by quiz id, and walks them side by side, so the whole
// history needs three queries and one record in memory at a time. An empty fromID reads all
// quizzes.
StoreResult StatisticsStore::readQuizzes(const QString &fromID,
                                         const std::function<void(const QuizRecord &)> &each,
                                         Detail detail) const
{
    if (m_empty)
        return {};
    if (!isOpen())
        return {StoreStatus::CannotOpen, QStringLiteral("the database is not open")};
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The marker is replaced by each table's own key column: from id 4, quizzes get WHERE id >= 4
    // and the other two WHERE quiz_id >= 4. All three need the same lower bound for the walk to
    // match up.
    const QString from = fromID.isEmpty() ? QString() : QStringLiteral(" WHERE %2 >= ") + fromID;
    const auto where = [&from](const char *column) {
        return from.isEmpty() ? QString() : from.arg(QLatin1String(column));
    };
    // A version 1 database, read where it cannot be migrated, has no track ids.
    const QString trackColumns = m_version >= 2
                                     ? QStringLiteral("track_persistent_id, track_location")
                                     : QStringLiteral("'', ''");
    // An empty literal takes the column's place, so the later columns keep their numbers whichever
    // detail is asked for.
    const QString answers =
        detail == Detail::Whole ? QStringLiteral("answers") : QStringLiteral("''");
    QSqlQuery quizzes(db), players(db), questions(db);
    // Rows are dropped once passed instead of cached, so the loops below may move by next() alone.
    for (QSqlQuery *query : {&quizzes, &players, &questions})
        query->setForwardOnly(true);
    // One reader transaction: the three tables as of one moment.
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    const bool ran =
        quizzes.exec(QStringLiteral("SELECT id, played_at, library, playlist_id, playlist_name,"
                                    " question_count, ended_early FROM quizzes") +
                     where("id") + QStringLiteral(" ORDER BY id")) &&
        players.exec(QStringLiteral("SELECT quiz_id, name, score, right_answers, wrong_answers,"
                                    " unanswered FROM players") +
                     where("quiz_id") + QStringLiteral(" ORDER BY quiz_id, position")) &&
        questions.exec(QStringLiteral("SELECT quiz_id, ") + trackColumns +
                       QStringLiteral(", title, artist, album, kind, ") + answers +
                       QStringLiteral(", correct_row, chosen_row, player, result, answer_seconds,"
                                      " points FROM questions") +
                       where("quiz_id") + QStringLiteral(" ORDER BY quiz_id, position"));
    if (!ran) {
        StoreResult failed{StoreStatus::Failed, QStringLiteral("cannot read the quizzes")};
        // The queries ran in this order and stopped at the first failure, so the first one with an
        // error is the one that failed.
        for (const QSqlQuery *query : {&quizzes, &players, &questions}) {
            if (query->lastError().isValid()) {
                failed = failure(query->lastError());
                break;
            }
        }
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return failed;
    }
    // These flags say whether each cursor stands on a row not yet used. The loops rely on that,
    // because a row read too far belongs to a later quiz.
    bool playerRow = players.next();
    bool questionRow = questions.next();
    // One record serves all the quizzes, so what each() receives is overwritten by the next round;
    // a callback that wants to keep it must copy it, as lastQuizzes() does.
    QuizRecord record;
    while (quizzes.next()) {
        record.id = quizzes.value(0).toLongLong();
        record.playedAt = QDateTime::fromString(quizzes.value(1).toString(), Qt::ISODateWithMs);
        record.library = quizzes.value(2).toString();
        record.playlistID = quizzes.value(3).isNull()
                                ? std::nullopt
                                : std::optional<std::int64_t>(quizzes.value(3).toLongLong());
        record.playlistName = quizzes.value(4).toString();
        record.questionCount = quizzes.value(5).toInt();
        record.endedEarly = quizzes.value(6).toBool();
        record.players.clear();
        record.questions.clear();
        // Takes rows up to the current quiz and stops on the first beyond it without using it up.
        // With quizzes 4 and 7 and player rows 4, 4, 7, the first round takes two and halts on the
        // third, where the second round begins.
        for (; playerRow && players.value(0).toLongLong() <= record.id;
             playerRow = players.next()) {
            if (players.value(0).toLongLong() < record.id)
                continue; // of no quiz: cannot be, the keys say
            QuizPlayer who;
            who.name = players.value(1).toString();
            who.score = players.value(2).toInt();
            who.answeredCorrectly = players.value(3).toInt();
            who.answeredIncorrectly = players.value(4).toInt();
            who.unansweredQuestions = players.value(5).toInt();
            record.players.push_back(std::move(who));
        }
        for (; questionRow && questions.value(0).toLongLong() <= record.id;
             questionRow = questions.next()) {
            if (questions.value(0).toLongLong() < record.id)
                continue;
            AskedQuestion asked;
            asked.persistentID = questions.value(1).toString();
            asked.location = questions.value(2).toString();
            asked.title = questions.value(3).toString();
            asked.artist = questions.value(4).toString();
            asked.album = questions.value(5).toString();
            asked.kind = questions.value(6).toInt();
            if (detail == Detail::Whole)
                asked.answers = answersFromText(questions.value(7).toString());
            asked.correctRow = questions.value(8).toInt();
            asked.chosenRow = questions.value(9).isNull() ? -1 : questions.value(9).toInt();
            asked.player = questions.value(10).isNull() ? -1 : questions.value(10).toInt();
            asked.result = questions.value(11).toInt();
            asked.answerSeconds = questions.value(12).toDouble();
            asked.points = questions.value(13).toInt();
            record.questions.push_back(std::move(asked));
        }
        // A quiz stored without player rows gets one default player, so each() can count on a
        // first entry.
        if (record.players.empty())
            record.players.resize(1);
        each(record);
    }
    // next() gives false both at the end and on an error, and this tells them apart. By then
    // each() may already have been called for the quizzes before the error.
    const QSqlError error = quizzes.lastError();
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    return error.isValid() ? failure(error) : StoreResult{};
}
