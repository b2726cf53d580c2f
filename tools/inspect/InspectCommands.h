#pragma once

#include <QString>
#include <QStringList>

// One function per sub-command; each gets the arguments after its name and
// returns the process's exit status.
int inspectPlist(const QStringList &arguments);
int inspectLibrary(const QStringList &arguments);
int inspectTrack(const QStringList &arguments);
int inspectPlay(const QStringList &arguments);
int inspectPrefs(const QStringList &arguments);
int inspectDemo(const QStringList &arguments);
int inspectLaunchPlan(const QStringList &arguments);
int inspectQuiz(const QStringList &arguments);

// Makes the demo music into `folder` and scans it into its library file,
// which goes into `libraryFile`. Answers an error text, empty on success.
QString makeDemoLibrary(const QString &folder, QString &libraryFile);
int inspectStats(const QStringList &arguments);
