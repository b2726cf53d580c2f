#include "library/importers/ReadOnlyDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>

namespace {

QString nextConnectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("tonrix-player-library-%1").arg(next++);
}

// The SQLite URI of a database we may not touch, and one of our own copy.
QString immutableUri(const QString &file)
{
    return QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded()) +
           QStringLiteral("?mode=ro&immutable=1");
}

// Copies `file` and its write-ahead log into `folder`; the name of the copy,
// or empty when a copy failed.
QString copyWithLog(const QString &file, const QString &log, const QString &folder)
{
    const QString copy = folder + QStringLiteral("/library.db");
    if (!QFile::copy(file, copy) || !QFile::copy(log, copy + QStringLiteral("-wal")))
        return {};
    return copy;
}

} // namespace

ReadOnlyDatabase::ReadOnlyDatabase(const QString &file) : m_connection(nextConnectionName())
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!database.isValid()) {
        m_error = QStringLiteral("Qt's SQLite driver is not installed (libqt6sql6-sqlite)");
        return;
    }
    if (!QFileInfo(file).isFile()) {
        m_error = QStringLiteral("there is no file at ") + file;
        return;
    }
    const QString log = file + QStringLiteral("-wal");
    if (QFileInfo(log).size() > 0) {
        m_copy = std::make_unique<QTemporaryDir>();
        const QString copy = m_copy->isValid() ? copyWithLog(file, log, m_copy->path()) : QString();
        if (copy.isEmpty()) {
            m_error = QStringLiteral("cannot copy the database and its log ") + log;
            return;
        }
        // Ours to change: SQLite moves the log's rows into it on opening.
        open(copy, QString());
    } else {
        // immutable=1: no lock is taken and no journal is made or read, so
        // the program that owns the file never finds it busy.
        open(immutableUri(file), QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    }
}

ReadOnlyDatabase::ReadOnlyDatabase() : m_connection(nextConnectionName()) {}

std::unique_ptr<ReadOnlyDatabase> ReadOnlyDatabase::anotherConnection() const
{
    std::unique_ptr<ReadOnlyDatabase> other(new ReadOnlyDatabase);
    if (!m_open) {
        other->m_error = m_error;
        return other;
    }
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other->m_connection);
    other->open(m_name, m_options);
    return other;
}

void ReadOnlyDatabase::open(const QString &name, const QString &options)
{
    m_name = name;
    m_options = options;
    QSqlDatabase database = this->database();
    database.setDatabaseName(name);
    database.setConnectOptions(options);
    if (!database.open()) {
        m_error = database.lastError().text();
        return;
    }
    // SQLite refuses a whole file that is shorter than its header says;
    // with this it reads the pages that are there, and a read of those cut
    // off fails alone. On a connection that cannot write it changes nothing.
    QSqlQuery(database).exec(QStringLiteral("PRAGMA writable_schema = ON"));
    // SQLite opens anything lazily: the first read tells whether it is a
    // database at all.
    QSqlQuery tables(database);
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        m_error = tables.lastError().text();
        return;
    }
    while (tables.next())
        m_tables.append(tables.value(0).toString());
    m_open = true;
}

ReadOnlyDatabase::~ReadOnlyDatabase()
{
    {
        QSqlDatabase database = QSqlDatabase::database(m_connection, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase ReadOnlyDatabase::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

bool ReadOnlyDatabase::hasTable(const QString &table) const
{
    return m_tables.contains(table, Qt::CaseInsensitive);
}

QStringList ReadOnlyDatabase::columns(const QString &table) const
{
    QStringList names;
    if (!m_open || !hasTable(table))
        return names;
    const QSqlRecord record = database().record(table);
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

void letSqliteReadOnManyThreads()
{
    // Refused (and harmless) once SQLite has started.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

bool isSqliteFile(const QString &file)
{
    QFile handle(file);
    if (!handle.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray header("SQLite format 3\0", 16);
    return handle.read(16) == header;
}
