#pragma once

#include <QCoreApplication>
#include <QString>

class SingleInstance;

// Tells a second start that a game runs already and did not come forward
// when asked, naming the lock file, so that a player whose game hangs, or
// whose lock cannot be replaced, knows what to end or remove.
class AlreadyRunningAlert
{
    Q_DECLARE_TR_FUNCTIONS(AlreadyRunningAlert)

public:
    // The message for the lock file at `lockPath`, held by the game with
    // the process id `runningGamePid`, or by none (0) though it could not
    // be replaced.
    static QString messageFor(const QString &lockPath, qint64 runningGamePid);

    // Shows the alert for a claim of `instance` that failed.
    static void run(const SingleInstance &instance);
};
