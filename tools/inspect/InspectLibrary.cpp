#include "InspectCommands.h"

#include <cstdio>

int inspectLibrary(const QStringList &)
{
    std::fputs("tonrix-inspect library: not available yet\n", stderr);
    return 2;
}
