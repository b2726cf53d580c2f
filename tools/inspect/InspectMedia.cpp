#include "InspectCommands.h"

#include <cstdio>

int inspectTrack(const QStringList &)
{
    std::fputs("tonrix-inspect track: not available yet\n", stderr);
    return 2;
}

int inspectPlay(const QStringList &)
{
    std::fputs("tonrix-inspect play: not available yet\n", stderr);
    return 2;
}
