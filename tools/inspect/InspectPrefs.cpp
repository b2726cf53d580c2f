// tonrix-inspect prefs: the player's stored preferences (not the registered
// defaults) as one JSON object, in the encoding of `tonrix-inspect plist`.
#include "tools/inspect/InspectCommands.h"

#include <platform/UserDefaults.h>
#include <plist/Plist.h>
#include <plist/PlistJson.h>

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <iostream>

int inspectPrefs(const QStringList &arguments)
{
    QTextStream err(stderr);
    if (!arguments.isEmpty()) {
        err << "usage: tonrix-inspect prefs\n";
        return 2;
    }
    const QString path = platform::UserDefaults::standardPath();
    if (!QFileInfo::exists(path)) {
        std::cout << "{}\n";
        return 0;
    }
    const plist::ReadResult result = plist::readFile(QFile::encodeName(path).toStdString());
    if (!result) {
        err << path << ": " << QString::fromStdString(result.error.toString()) << '\n';
        return 1;
    }
    const plist::Value root = result.document->root();
    if (!root.isDict()) {
        err << path << ": the root is not a dictionary\n";
        return 1;
    }
    plist::writeJson(root, std::cout); // ends its own line
    return 0;
}
