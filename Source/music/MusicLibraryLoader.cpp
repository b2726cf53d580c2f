/*
 * Finds where the library comes from, maps that source to the file to read, and turns the file
 * into playlists, tracks and a place. The source and the library file are kept apart throughout:
 * the file is read, the source is stored in the preferences for the next run. read() does the work
 * and reports a failure without an alert; load() and loadChoice() wrap it, the one ending the
 * program on failure, the other returning nothing so that the caller keeps what it has.
 */
#include "Source/music/MusicLibraryLoader.h"

#include "Source/music/ITunesLibraryPlace.h"
#include "Source/startup/GamePreferences.h"

#include "library/FolderScan.h"
#include "library/RegularFile.h"
#include "library/importers/PlayerLibrary.h"
#include "plist/Plist.h"

#include "platform/Alerts.h"
#include "platform/Application.h"
#include "platform/FreedMemory.h"
#include "platform/OpenPanel.h"
#include "platform/Sheets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

const QString kLibraryFileName = QStringLiteral("iTunes Music Library.xml");

// `stringByStandardizingPath`: a leading tilde becomes the home folder, and
// the result is absolute and clean.
QString standardizedPath(const QString &path)
{
    QString expanded = path;
    // Just "~" and "~/..." are expanded. With the home folder /home/me, "~/Music/../a.xml" becomes
    // /home/me/a.xml, while "~other/a.xml" counts as a relative path and gets the current folder
    // in front.
    if (expanded == u'~' || expanded.startsWith(QStringLiteral("~/")))
        expanded.replace(0, 1, QDir::homePath());
    return QDir::cleanPath(QFileInfo(expanded).absoluteFilePath());
}

QString musicLibraryPath()
{
    return standardizedPath(QStringLiteral("~/Music/iTunes/") + kLibraryFileName);
}

QString documentsLibraryPath()
{
    return standardizedPath(QStringLiteral("~/Documents/iTunes/") + kLibraryFileName);
}

// Where the open panel starts: the folder of the library last read when it
// is still there (the file itself is gone, or the panel would not show),
// else iTunes' own folder, else the player's home.
QString panelFolder(const QString &storedPath)
{
    QStringList candidates;
    // For a stored music folder this is its parent: /music/rock opens the panel at /music, where
    // the folder itself can be picked again.
    if (!storedPath.isEmpty())
        candidates.append(QFileInfo(storedPath).absolutePath());
    candidates.append(QFileInfo(musicLibraryPath()).absolutePath());
    for (const QString &folder : candidates)
        if (QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

} // namespace

QString MusicLibraryLoader::findLibrarySource()
{
    QString path = GamePreferences::iTunesMusicLibraryPath();
    if (!path.isEmpty())
        path = standardizedPath(path);
    // True for a folder as well as a file, so a stored music folder is found again. Only existence
    // is tested; whether the library can be read shows later, in read().
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;

    const QString musicPath = musicLibraryPath();
    const QString documentsPath = documentsLibraryPath();
    if (QFileInfo::exists(musicPath))
        return musicPath;
    if (QFileInfo::exists(documentsPath))
        return documentsPath;
    return {};
}

QString MusicLibraryLoader::chooseLibrarySource()
{
    platform::OpenPanel panel;
    panel.setAllowsMultipleSelection(false);
    panel.setCanChooseDirectories(true);
    panel.setCanChooseFiles(true);
    panel.setPrompt(tr("Choose"));
    panel.setTitle(tr("Choose an \"iTunes Music Library.xml\" file, another music program's "
                      "library or a folder of music."));
    // Rhythmbox's library is XML too; the others' are databases.
    panel.beginSheet(panelFolder(GamePreferences::iTunesMusicLibraryPath()), {},
                     {QStringLiteral("xml"), QStringLiteral("db")}, platform::mainWindow());
    // Both tests are needed: first() may not be called on an empty list.
    if (panel.runModal() == 1 && !panel.filenames().isEmpty())
        return panel.filenames().first();
    return {};
}

QString MusicLibraryLoader::libraryFileOf(const QString &source)
{
    if (QFileInfo(source).isDir())
        return library::libraryFileForFolder(source);
    // The path is made from the file the importer recognised, not from `source`.
    // PlayerLibraryImport::start() does the same, so both arrive at one library file.
    if (const std::optional<library::PlayerLibrary> player = library::playerLibraryAt(source))
        return library::libraryFileForPlayerLibrary(player->file);
    return source;
}

std::optional<MusicLibraryLoader::Library> MusicLibraryLoader::read(const QString &path,
                                                                    QString *reason)
{
    // Read only while it is a regular file, through the one descriptor
    // that found it so: a FIFO in its place would keep the game waiting.
    const library::RegularFile::Opened opened = library::RegularFile::open(QFile::encodeName(path));
    // Other failures to open go on to the reader below, whose error then gives the reason.
    if (opened.reason == library::SkipReason::NotAFile) {
        if (reason)
            *reason = tr("It is no file but a pipe or a device.");
        return std::nullopt;
    }
    plist::ReadResult library = plist::readFile(
        (opened.file ? opened.file->procPath() : QFile::encodeName(path)).toStdString());
    // A well-formed property list can still hold, say, an array at its top. Dropping the document
    // turns that into a failure like the others, so the branch below reports both.
    if (library && !library.document->root().isDict()) {
        library.document.reset();
        library.error = {};
        library.error.message = "the file holds no library: its top level is not a dictionary";
    }
    if (!library) {
        // `reason` may be null. An error with a line number is told in full, another by its
        // message alone.
        if (reason) {
            *reason = library.error.line > 0 ? QString::fromStdString(library.error.toString())
                                             : QString::fromStdString(library.error.message);
        }
        return std::nullopt;
    }
    const plist::Value musicFolder = library.document->root()["Music Folder"];
    Library loaded;
    // From here on `path` counts, not the descriptor's: the place and the folder the player
    // located belong to where the file lies. A "Music Folder" that is absent or no string is
    // passed as an empty text.
    loaded.place =
        iTunesLibraryPlace(path, musicFolder.isString() ? textOfValue(musicFolder) : QString());
    const GamePreferences::LocatedFolder located = GamePreferences::locatedMusicFolder(path);
    // Set after the assignment above, which replaces the whole place and would wipe these two
    // fields.
    loaded.place.locatedMusicFolder = located.folder;
    loaded.place.locatedReplaces = located.replaces;
    // Also fills loaded.tracks. A dictionary without a "Playlists" array still counts as read: it
    // gives no playlists and leaves the tracks empty.
    loaded.playlists = Playlist::playlistsWithLibrary(library.document, &loaded.tracks);
    // Called once the track table and its working lists, local to playlistsWithLibrary(), are
    // gone.
    platform::returnFreedMemory();
    return loaded;
}

MusicLibraryLoader::Library MusicLibraryLoader::load(const QString &path, const QString &source)
{
    QString reason;
    std::optional<Library> loaded;
    try {
        // Want of memory in one of TrackTable's numbering threads arrives here too, since its
        // get() throws it again on this thread.
        loaded = read(path, &reason);
    } catch (const std::bad_alloc &) {
        platform::runAlertPanel(
            tr("iTunes music library could not be read"),
            tr("Tonrix was unable to read the \"iTunes Music Library.xml\" file.\n"
               "Tonrix needs this file to collect information about your iTunes music "
               "which is needed to run the quiz."),
            tr("Quit"));
        platform::terminate(1);
    }
    if (!loaded) {
        QString message = tr("Tonrix was unable to locate the \"iTunes Music Library.xml\" file.\n"
                             "Tonrix needs this file to collect information needed to run a quiz.");
        // A file that is there but unreadable gets the reason too, so the
        // player is not told to look for a file they can see.
        if (QFileInfo::exists(path)) {
            message += QStringLiteral("\n\n") + QDir::toNativeSeparators(path) +
                       QStringLiteral(":\n") + reason;
        }
        platform::runAlertPanel(tr("iTunes music library not found"), message, tr("Quit"));
        platform::terminate(1);
    }
    // Stored before the playlists are used: the next run goes straight here.
    GamePreferences::setITunesMusicLibraryPath(source);
    // `*loaded` is an lvalue: without the move the playlists and the track list would be copied.
    return std::move(*loaded);
}

std::optional<MusicLibraryLoader::Library> MusicLibraryLoader::loadChoice(const QString &path,
                                                                          const QString &source)
{
    QString reason;
    std::optional<Library> library = read(path, &reason);
    if (!library) {
        platform::runAlertPanel(tr("This library could not be read"),
                                QDir::toNativeSeparators(path) + QStringLiteral(":\n") + reason,
                                tr("OK"));
        return std::nullopt;
    }
    // Stored only after the read succeeded, so a failed choice leaves the earlier source in place
    // for the next run.
    GamePreferences::setITunesMusicLibraryPath(source);
    return library;
}
