// tonrix-inspect launch-plan [--prepare]: how scripts/play.sh starts the
// game: on the player's own music, or on the demo library when they have
// none yet.
//
//   launch-plan            the decision as key=value lines; changes nothing
//   launch-plan --prepare  for the demo: makes the demo library (first time
//                          only) and points the demo's preferences at it,
//                          then prints the configuration folder to start the
//                          game with; prints nothing otherwise
//
// The player has music of their own when the game would find a library (its
// stored preference, then the two usual places), when another music program
// keeps its library in its usual place, or when the music folder the welcome
// page offers holds songs: the game then starts as it is and offers those
// itself. The demo keeps its own configuration folder, so the
// player's preferences and library are never touched; its library is the one
// "Play the Demo Library" makes.
#include "tools/inspect/InspectCommands.h"

#include "Source/music/LibrarySourceSheet.h"
#include "Source/music/MusicLibraryLoader.h"
#include "Source/startup/GamePreferences.h"

#include "library/AudioFormats.h"
#include "library/DemoMusic.h"
#include "library/FolderScan.h"
#include "library/FolderWalk.h"
#include "library/importers/PlayerLibrary.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <utility>

namespace {

using Plan = QList<std::pair<QString, QString>>;

// Whether `folder`'s tree holds a song as the scan would take one: a file
// with an audio extension that is not empty, outside folders whose name
// starts with a dot. Stops after `budget` names, so a huge folder of other
// files costs no long wait before the game starts.
bool holdsSongs(const QString &folder, int budget = 20000)
{
    QStringList pending{folder};
    QSet<QString> seen; // a link back up the tree is entered once
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        if (seen.contains(QFileInfo(current).canonicalFilePath()))
            continue;
        seen.insert(QFileInfo(current).canonicalFilePath());
        // Without QDir::Hidden, names that start with a dot are left out.
        const QFileInfoList entries =
            QDir(current).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (--budget < 0)
                return false;
            if (entry.isDir())
                pending.append(entry.filePath());
            else if (entry.size() > 0 &&
                     library::isAudioFileName(QFile::encodeName(entry.fileName())))
                return true;
        }
    }
    return false;
}

QString demoConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tonrix/demo/config");
}

QString value(const Plan &plan, const QString &key)
{
    for (const auto &[name, text] : plan) {
        if (name == key)
            return text;
    }
    return {};
}

Plan launchPlan()
{
    const QString own = MusicLibraryLoader::findLibrarySource();
    if (!own.isEmpty())
        return {{QStringLiteral("mode"), QStringLiteral("own")}, {QStringLiteral("library"), own}};
    const std::vector<library::PlayerLibrary> players = library::installedPlayerLibraries();
    if (!players.empty()) {
        return {{QStringLiteral("mode"), QStringLiteral("own")},
                {QStringLiteral("player-library"), players.front().file}};
    }
    const QString music = LibrarySourceSheet::musicFolder();
    if (!music.isEmpty() && holdsSongs(music)) {
        return {{QStringLiteral("mode"), QStringLiteral("own")},
                {QStringLiteral("music-folder"), music}};
    }
    const QString folder = library::demoMusicFolder();
    const QString libraryFile = library::libraryFileForFolder(folder);
    return {{QStringLiteral("mode"), QStringLiteral("demo")},
            {QStringLiteral("music-folder"), folder},
            {QStringLiteral("library"), libraryFile},
            {QStringLiteral("config"), demoConfigFolder()},
            {QStringLiteral("make-library"),
             QFileInfo::exists(libraryFile) ? QStringLiteral("no") : QStringLiteral("yes")}};
}

// Points the demo's preferences at the demo music, as the game itself
// stores a music folder it was given, keeping whatever else the game stored
// there (the demo's own hall of fame, for one).
QString pointDemoPreferencesAt(const QString &config, const QString &folder)
{
    platform::UserDefaults preferences(config + QStringLiteral("/tonrix/Preferences.plist"));
    if (preferences.stringForKey(GamePreferences::iTunesMusicLibraryPathKey) == folder)
        return {};
    preferences.setObject(folder, GamePreferences::iTunesMusicLibraryPathKey);
    return preferences.lastError();
}

int prepare(const Plan &plan)
{
    if (value(plan, QStringLiteral("mode")) != u"demo")
        return 0;
    QTextStream err(stderr);
    const QString folder = value(plan, QStringLiteral("music-folder"));
    if (value(plan, QStringLiteral("make-library")) == u"yes") {
        err << "No library found: making the demo library (first run only)...\n";
        err.flush();
        QString libraryFile;
        const QString error = makeDemoLibrary(folder, libraryFile);
        if (!error.isEmpty()) {
            err << "tonrix-inspect launch-plan: " << error << '\n';
            return 1;
        }
    }
    const QString config = value(plan, QStringLiteral("config"));
    const QString error = pointDemoPreferencesAt(config, folder);
    if (!error.isEmpty()) {
        err << "tonrix-inspect launch-plan: " << error << '\n';
        return 1;
    }
    QTextStream(stdout) << config << '\n';
    return 0;
}

} // namespace

int inspectLaunchPlan(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        QTextStream out(stdout);
        for (const auto &[key, text] : launchPlan())
            out << key << '=' << text << '\n';
        return 0;
    }
    if (arguments == QStringList{QStringLiteral("--prepare")})
        return prepare(launchPlan());
    QTextStream(stderr) << "usage: tonrix-inspect launch-plan [--prepare]\n";
    return 2;
}
