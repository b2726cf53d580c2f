#include "tools/inspect/InspectCommands.h"

#include "platform/FreedMemory.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

struct Command
{
    const char *name;
    const char *usage;
    int (*run)(const QStringList &);
};

const Command commands[] = {
    {"plist", "plist FILE", inspectPlist},
    {"library", "library FILE_OR_FOLDER [--no-files] [--tracks]", inspectLibrary},
    {"track", "track FILE_OR_LOCATION...", inspectTrack},
    {"play", "play FILE [--start S] [--seconds N] [--fade-in F] [--fade-steps K]", inspectPlay},
    {"prefs", "prefs", inspectPrefs},
    {"stats", "stats [--json] [--database FILE] [--last N]", inspectStats},
};

int usage()
{
    QTextStream err(stderr);
    err << "usage: tonrix-inspect COMMAND ARGUMENTS\n";
    for (const Command &command : commands)
        err << "  tonrix-inspect " << command.usage << '\n';
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    platform::keepFreedMemoryReturnable();
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    arguments.removeFirst();
    if (arguments.isEmpty())
        return usage();
    const QString name = arguments.takeFirst();
    for (const Command &command : commands) {
        if (name == QLatin1String(command.name))
            return command.run(arguments);
    }
    return usage();
}
