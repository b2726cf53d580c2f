#pragma once

#include <QStringList>

// One function per sub-command; each gets the arguments after its name and
// returns the process's exit status.
int inspectPlist(const QStringList &arguments);
int inspectLibrary(const QStringList &arguments);
int inspectTrack(const QStringList &arguments);
int inspectPlay(const QStringList &arguments);
int inspectPrefs(const QStringList &arguments);
int inspectStats(const QStringList &arguments);
