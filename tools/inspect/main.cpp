/*
 * Runs one inspection function per invocation, chosen by the first command-line argument. main
 * looks that word up in a table, passes the remaining arguments to the matching function and
 * returns its result as the exit status. The same table supplies the usage text, so a new row
 * becomes both runnable and listed.
 */
#include "tools/inspect/InspectCommands.h"

#include "library/importers/ReadOnlyDatabase.h"
#include "platform/FreedMemory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

struct Command
{
    const char *name;
    const char *usage;
    // Receives only what follows the command word: "stats --last 5" arrives as "--last", "5".
    int (*run)(const QStringList &);
};

const Command commands[] = {
    {"plist", "plist FILE", inspectPlist},
    {"library", "library FILE_OR_FOLDER [--no-files] [--tracks]", inspectLibrary},
    {"track", "track FILE_OR_LOCATION...", inspectTrack},
    {"play", "play FILE [--start S] [--seconds N] [--fade-in F] [--fade-steps K]", inspectPlay},
    {"prefs", "prefs", inspectPrefs},
    {"demo", "demo [FOLDER]", inspectDemo},
    {"launch-plan", "launch-plan [--prepare]", inspectLaunchPlan},
    {"quiz",
     "quiz LIBRARY_OR_FOLDER [--playlist ID_OR_NAME] [--questions N] "
     "[--kinds classic|every|title|album|artist|year|composer] [--seed S]",
     inspectQuiz},
    {"stats", "stats [--json] [--database FILE] [--last N]", inspectStats},
};

int usage()
{
    QTextStream err(stderr);
    err << "usage: tonrix-inspect COMMAND ARGUMENTS\n";
    for (const Command &command : commands)
        err << "  tonrix-inspect " << command.usage << '\n';
    // Shared exit status for a missing command and an unknown one.
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    platform::keepFreedMemoryReturnable();
    letSqliteReadOnManyThreads();
    // The quiz runs the game's own interface, off screen.
    const bool quiz = argc > 1 && qstrcmp(argv[1], "quiz") == 0;
    // Qt picks its platform plugin while QApplication is constructed, so this must come first. A
    // value already set in the environment wins.
    if (quiz && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a QApplication; the other commands get the core object, which loads no platform
    // plugin.
    const std::unique_ptr<QCoreApplication> app =
        quiz ? std::make_unique<QApplication>(argc, argv)
             : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &application = *app;
    QStringList arguments = application.arguments();
    arguments.removeFirst();
    if (arguments.isEmpty())
        return usage();
    const QString name = arguments.takeFirst();
    for (const Command &command : commands) {
        // The match is exact and case-sensitive, so "Quiz" falls through to the usage text.
        if (name == QLatin1String(command.name))
            return command.run(arguments);
    }
    return usage();
}
