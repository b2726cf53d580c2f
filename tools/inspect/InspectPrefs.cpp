#include "InspectCommands.h"

#include <cstdio>

int inspectPrefs(const QStringList &)
{
    std::fputs("tonrix-inspect prefs: not available yet\n", stderr);
    return 2;
}
