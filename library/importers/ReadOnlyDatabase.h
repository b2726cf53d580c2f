#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A connection to another program's SQLite database that can neither
// write nor lock it: opened read-only and immutable, so SQLite takes no
// lock, makes no journal and reads the file as it lies, even while its
// program has it open and is writing. Rows the program has not yet
// committed are not seen; a write that lands while we read can at worst
// make a page unreadable, which the reader tells as damage. A database in
// write-ahead mode keeps its latest rows in its "-wal" file, which an
// immutable reader ignores: such a one is copied with its log into a
// folder of our own, and the copy is read.
//
// One connection per object, on the thread that made it: a reader on a
// worker thread makes its own (anotherConnection). Every QSqlQuery on it
// must be gone before the object is.
class ReadOnlyDatabase
{
public:
    explicit ReadOnlyDatabase(const QString &file);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(const ReadOnlyDatabase &) = delete;
    ReadOnlyDatabase &operator=(const ReadOnlyDatabase &) = delete;

    // False when the file could not be opened as a database; error() says why.
    bool isOpen() const { return m_open; }
    const QString &error() const { return m_error; }

    // A connection of its own to what this one reads (the copy, if it is
    // one), for the thread that calls it; it must be gone before this one.
    std::unique_ptr<ReadOnlyDatabase> anotherConnection() const;

    QSqlDatabase database() const;
    bool hasTable(const QString &table) const;
    // The table's columns as its schema names them; empty for no table.
    QStringList columns(const QString &table) const;

private:
    ReadOnlyDatabase();
    void open(const QString &name, const QString &options);

    std::unique_ptr<QTemporaryDir> m_copy; // when the file was copied with its log
    QString m_connection;
    QString m_name;    // what SQLite was given: the file's URI, or the copy's name
    QString m_options; // and how it opens it
    QString m_error;
    QStringList m_tables;
    bool m_open = false;
};

// SQLite keeps a count of its memory under one lock for the whole process,
// which makes readers of one database on several threads wait for each
// other at every value they read. Nothing here asks for the count: this
// turns it off. It takes effect only before SQLite's first use in the
// process, so main() calls it first thing.
void letSqliteReadOnManyThreads();

// Whether `file` begins as every SQLite 3 database does.
bool isSqliteFile(const QString &file);
