/*
 * Words the refusal a second start shows, from the lock file's path and its holder's process id,
 * and hands it to the platform's alert panel.
 */
#include "Source/startup/AlreadyRunningAlert.h"

#include "Source/startup/SingleInstance.h"

#include "platform/Alerts.h"

#include <QDir>

QString AlreadyRunningAlert::messageFor(const QString &lockPath, qint64 runningGamePid)
{
    const QString path = QDir::toNativeSeparators(lockPath);
    // The path goes in last, so a percent sign in it is not taken for a marker of a later arg.
    if (runningGamePid != 0)
        return tr("Only one game can run at a time: two games would overwrite each other's hall "
                  "of fame. The running game (process %1) holds the lock file %2 but does not "
                  "answer: switch to it, or end it and start Tonrix again.")
            .arg(runningGamePid)
            .arg(path);
    // A pid of 0 leaves no process to end, so the advice is to remove the file.
    return tr("Only one game can run at a time: two games would overwrite each other's hall of "
              "fame. The lock file %1 names no running game but could not be replaced: remove "
              "it and start Tonrix again.")
        .arg(path);
}

void AlreadyRunningAlert::run(const SingleInstance &instance)
{
    platform::runAlertPanel(tr("Tonrix is already running."),
                            messageFor(instance.lockFilePath(), instance.runningGamePid()),
                            tr("OK"));
}
