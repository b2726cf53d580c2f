/*
 * Turns a failed write of the preferences store into one alert. The constructor registers a
 * handler with the store, which passes each failure to writeFailed(); the first one builds the
 * message and queues the alert on the event loop, and later ones are dropped.
 */
#include "Source/interface/PreferencesFailureAlert.h"

#include "Source/startup/GamePreferences.h"

#include "platform/Alerts.h"
#include "platform/DelayedMessage.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

PreferencesFailureAlert::PreferencesFailureAlert(QObject *parent) : QObject(parent)
{
    GamePreferences::store().setWriteFailureHandler(
        [this](const QString &path, const QString &reason) { writeFailed(path, reason); });
}

PreferencesFailureAlert::~PreferencesFailureAlert()
{
    // The handler holds a bare pointer to this object, so a write failing after its end must not
    // find it.
    GamePreferences::store().setWriteFailureHandler({});
}

QString PreferencesFailureAlert::messageFor(const QString &path, const QString &reason)
{
    // The store's reason names the file and the step; the player needs the
    // system's words.
    const qsizetype colon = reason.lastIndexOf(QStringLiteral(": "));
    // The text after the last ": " is kept: "save: open: denied" gives "denied". A reason without
    // one is used whole.
    const QString why = colon >= 0 ? reason.mid(colon + 2) : reason;
    // Both values go into one arg() call, so a folder name containing "%2" is not filled in by the
    // second.
    return tr("Tonrix could not save its preferences in the folder %1 (%2).\n\nYou can go on "
              "playing, but new hall-of-fame entries and changed settings will be lost when "
              "Tonrix quits unless the folder takes them again before then.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()), why);
}

void PreferencesFailureAlert::writeFailed(const QString &path, const QString &reason)
{
    if (m_told)
        return;
    m_told = true;
    const QString message = messageFor(path, reason);
    QPointer<PreferencesFailureAlert> alive(this);
    platform::performAfterDelay(0.0, [alive, message] {
        if (alive)
            platform::runAlertPanel(tr("Your preferences could not be saved."), message, tr("OK"));
    });
}
