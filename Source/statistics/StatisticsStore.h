#pragma once

#include "Source/statistics/QuizRecord.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// What became of a step of the store, and why in the system's words.
enum class StoreStatus
{
    Ok,
    Locked, // another program holds the database
    DiskFull,
    ReadOnly,    // the file or its folder takes no writes
    CannotOpen,  // no file could be opened or made there
    Damaged,     // not a database, or one whose pages do not add up
    NewerSchema, // written by a later Tonrix: read, never changed
    Failed,
};

struct StoreResult
{
    StoreStatus status = StoreStatus::Ok;
    QString reason;
    explicit operator bool() const { return status == StoreStatus::Ok; }
};

// Every quiz played, in an SQLite database (by default
// $XDG_DATA_HOME/tonrix/Statistics.sqlite): the quizzes, their players and
// their questions, each write() one transaction (the recorder's hold one
// quiz each), in WAL mode so a reader never waits for the writer.
//
// - The schema's version is the database's user_version; open() brings an
//   older one up to date in one transaction. A newer one is read as far as
//   its known columns go and never written.
// - A file that is no database, or fails SQLite's quick check, is moved
//   aside to Statistics.sqlite.damaged (.damaged.2, ... when taken) with its
//   journal, and a new one is begun (read-write stores only).
// - Waits at most `busyTimeoutMs` for another program's lock, then fails
//   with Locked; nothing is lost by a failed write (the caller keeps it).
//
// One connection of its own, used only on the thread that made the store.
class StatisticsStore
{
public:
    enum class Access
    {
        ReadWrite,
        ReadOnly, // for diagnostics: no file is made, moved or changed
    };
    static constexpr int kSchemaVersion = 2;
    static QString standardPath();

    explicit StatisticsStore(QString path, Access access = Access::ReadWrite,
                             int busyTimeoutMs = 500);
    ~StatisticsStore();
    StatisticsStore(const StatisticsStore &) = delete;
    StatisticsStore &operator=(const StatisticsStore &) = delete;

    QString path() const { return m_path; }
    // Opens the database, making and migrating it as needed. A read-only
    // store of a missing file opens as empty.
    StoreResult open();
    bool isOpen() const;
    // Moves the file aside as damaged and begins a new one: for a write
    // that found damage the quick check at open() did not.
    StoreResult beginAnew();
    // Where a damaged file was moved by the last open() or beginAnew(), else empty.
    QString setAsidePath() const { return m_setAside; }
    int schemaVersion() const { return m_version; }

    // Stores `records` in one transaction, all or none; each gets its id.
    StoreResult write(std::vector<QuizRecord> &records);

    enum class Detail
    {
        Figures, // without the answers offered
        Whole,
    };
    // Calls `each` with every quiz in the order stored, with its players
    // and questions.
    StoreResult forEachQuiz(const std::function<void(const QuizRecord &)> &each,
                            Detail detail = Detail::Figures) const;
    // The last `count` quizzes stored, the latest last, in full.
    StoreResult lastQuizzes(int count, std::vector<QuizRecord> &quizzes) const;
    std::int64_t quizCount() const;

private:
    StoreResult openOnce();
    StoreResult createOrMigrate();
    void close();
    StoreResult setAside();
    StoreResult readQuizzes(const QString &where,
                            const std::function<void(const QuizRecord &)> &each,
                            Detail detail) const;

    QString m_path;
    Access m_access;
    int m_busyTimeoutMs;
    QString m_connection; // the name of its QSqlDatabase connection
    QString m_setAside;
    int m_version = 0;
    bool m_empty = false; // read-only and no file: reads nothing
};
