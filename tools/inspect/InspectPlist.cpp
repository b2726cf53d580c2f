#include "InspectCommands.h"

#include <cstdio>

int inspectPlist(const QStringList &)
{
    std::fputs("tonrix-inspect plist: not available yet\n", stderr);
    return 2;
}
