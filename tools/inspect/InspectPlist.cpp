/*
 * Reads one property list and prints it as JSON, keeping messages on standard error and returning
 * 2 for misuse, 1 for a failed read or write.
 */
#include "tools/inspect/InspectCommands.h"

#include "plist/Plist.h"
#include "plist/PlistJson.h"

#include <QFile>

#include <cstdio>
#include <iostream>

// tonrix-inspect plist FILE: the whole tree as JSON on standard output.
int inspectPlist(const QStringList &arguments)
{
    if (arguments.size() != 1) {
        std::fputs("usage: tonrix-inspect plist FILE\n", stderr);
        return 2;
    }
    const plist::ReadResult result =
        plist::readFile(QFile::encodeName(arguments.first()).toStdString());
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error.toString().c_str());
        return 1;
    }
    plist::writeJson(result.document->root(), std::cout);
    // Buffered output may fail only when it is flushed, so good() is tested afterwards.
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
}
