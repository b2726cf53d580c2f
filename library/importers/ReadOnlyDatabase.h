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
// worker thread makes its own. Every QSqlQuery on it must be gone before
// the object is.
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

    QSqlDatabase database() const;
    bool hasTable(const QString &table) const;
    // The table's columns as its schema names them; empty for no table.
    QStringList columns(const QString &table) const;

private:
    std::unique_ptr<QTemporaryDir> m_copy; // when the file was copied with its log
    QString m_connection;
    QString m_error;
    QStringList m_tables;
    bool m_open = false;
};

// Whether `file` begins as every SQLite 3 database does.
bool isSqliteFile(const QString &file);
