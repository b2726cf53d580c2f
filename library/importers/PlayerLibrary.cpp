/*
 * Works out which music program a library file belongs to and where the library converted from it
 * is kept. playerFileKindOf sorts files by their first bytes, and playerLibraryAt builds on it,
 * opening a database only when the bytes say SQLite. Nothing is remembered between calls, so each
 * answer reflects the disk at that moment.
 */
#include "library/importers/PlayerLibrary.h"

#include "library/importers/ReadOnlyDatabase.h"
#include "library/importers/SqlitePlayers.h"

#include "platform/FileNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace library {

namespace {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// A file that cannot be opened gives an empty head, which matches no format, so callers treat it
// as no library.
QByteArray headOf(const QString &file)
{
    QFile handle(file);
    if (!handle.open(QIODevice::ReadOnly))
        return {};
    return handle.read(1024);
}

} // namespace

QString nameOf(Player player)
{
    switch (player) {
    case Player::Rhythmbox:
        return QStringLiteral("Rhythmbox");
    case Player::Strawberry:
        return QStringLiteral("Strawberry");
    case Player::Clementine:
        return QStringLiteral("Clementine");
    case Player::Elisa:
        return QStringLiteral("Elisa");
    }
    return {};
}

std::vector<PlayerLibrary> installedPlayerLibraries()
{
    const std::pair<Player, QString> places[] = {
        {Player::Rhythmbox, dataFolder() + QStringLiteral("/rhythmbox/rhythmdb.xml")},
        {Player::Strawberry, dataFolder() + QStringLiteral("/strawberry/strawberry/strawberry.db")},
        {Player::Clementine, configFolder() + QStringLiteral("/Clementine/clementine.db")},
        {Player::Elisa, dataFolder() + QStringLiteral("/elisa/elisaDatabase.db")}};
    std::vector<PlayerLibrary> found;
    for (const auto &[player, file] : places) {
        if (QFileInfo(file).isFile())
            found.push_back({player, file});
    }
    return found;
}

PlayerFileKind playerFileKindOf(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return PlayerFileKind::None;
    const QByteArray head = headOf(file);
    // The length is given because the signature's sixteenth byte is a zero, which a plain C string
    // would drop.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return PlayerFileKind::SqliteFile;
    // Both rhythmdb.xml and playlists.xml: <rhythmdb version=...>,
    // <rhythmdb-playlists>.
    if (head.contains("<rhythmdb"))
        return PlayerFileKind::Rhythmbox;
    return PlayerFileKind::None;
}

std::optional<PlayerLibrary> playerLibraryAt(const QString &file)
{
    // Made absolute first, so the path handed back does not depend on the working directory later.
    const QString absolute = QFileInfo(file).absoluteFilePath();
    switch (playerFileKindOf(absolute)) {
    case PlayerFileKind::None:
        return std::nullopt;
    case PlayerFileKind::Rhythmbox: {
        // The playlists name their songs by location only: the library is
        // the rhythmdb.xml beside them.
        if (headOf(absolute).contains("<rhythmdb-playlists"))
            return PlayerLibrary{Player::Rhythmbox, QFileInfo(absolute).absolutePath() +
                                                        QStringLiteral("/rhythmdb.xml")};
        return PlayerLibrary{Player::Rhythmbox, absolute};
    }
    case PlayerFileKind::SqliteFile: {
        // The connection lasts only for this block; the result carries just the program and the
        // path.
        const ReadOnlyDatabase database(absolute);
        if (const std::optional<Player> player = playerOfDatabase(database, absolute))
            return PlayerLibrary{*player, absolute};
        return std::nullopt;
    }
    }
    return std::nullopt;
}

QString libraryFileForPlayerLibrary(const QString &file)
{
    // Spellings such as "/m/./a.db" and "/m/a.db" must hash alike. Symbolic links are not
    // resolved, so a link gets a library file of its own.
    const QString absolute = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    // Twelve hex digits keep apart libraries that share a base name in different folders. Changing
    // the input or the length would change the names, and earlier imports would no longer be
    // found.
    const QByteArray hash =
        QCryptographicHash::hash(platform::bytesOfFileName(absolute), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    QString name = QFileInfo(absolute).completeBaseName();
    // Without Unicode properties \w covers ASCII only: "my:lib.v2.db" gives "my_lib.v2", and an
    // accented letter becomes an underscore too.
    name.replace(QRegularExpression(QStringLiteral("[^\\w .-]")), QStringLiteral("_"));
    // A file named only ".db" has an empty base name.
    if (name.isEmpty())
        name = QStringLiteral("Library");
    return dataFolder() + QStringLiteral("/tonrix/Player Libraries/") + name + u'-' +
           QString::fromLatin1(hash) + QStringLiteral(".xml");
}

} // namespace library
