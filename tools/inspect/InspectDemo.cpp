// tonrix-inspect demo [FOLDER]: the demo library as the game's "Play the
// Demo Library" makes it: the demo music made into FOLDER (by default the
// game's own place for it), then scanned like any music folder into its
// library file, whose path is printed. Songs already there are kept, and an
// unchanged folder leaves its library file as it is.
#include "tools/inspect/InspectCommands.h"

#include "library/DemoMusic.h"
#include "library/FolderScan.h"

#include <QFileInfo>
#include <QTextStream>

QString makeDemoLibrary(const QString &folder, QString &libraryFile)
{
    const QString error = library::makeDemoMusic(folder);
    if (!error.isEmpty())
        return error;
    const library::ScanResult scan =
        library::scanMusicFolder(folder, library::libraryFileForFolder(folder));
    if (!scan.ok())
        return scan.error;
    libraryFile = scan.libraryFile;
    return {};
}

int inspectDemo(const QStringList &arguments)
{
    QTextStream err(stderr);
    if (arguments.size() > 1 || (!arguments.isEmpty() && arguments.front().startsWith(u'-'))) {
        err << "usage: tonrix-inspect demo [FOLDER]\n";
        return 2;
    }
    const QString folder = arguments.isEmpty() ? library::demoMusicFolder()
                                               : QFileInfo(arguments.front()).absoluteFilePath();
    QString libraryFile;
    const QString error = makeDemoLibrary(folder, libraryFile);
    if (!error.isEmpty()) {
        err << "tonrix-inspect demo: " << error << '\n';
        return 1;
    }
    QTextStream(stdout) << libraryFile << '\n';
    return 0;
}
