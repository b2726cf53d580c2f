/*
 * Turns the media layer's reports about the sound output into alerts. A report with an error
 * queues an alert on the event loop, and the presenter given at construction runs it; an empty
 * error means the sound is back and withdraws an alert still waiting. The check for a silent start
 * is separate and shows its panel directly.
 */
#include "Source/interface/SoundLossAlert.h"

#include "media/Movie.h"
#include "platform/Alerts.h"
#include "platform/DelayedMessage.h"
#include "platform/Sheets.h"

#include <QPointer>

SoundLossAlert::SoundLossAlert(Presenter present, QObject *parent)
    : QObject(parent), m_present(std::move(present))
{
    media::watchSoundOutput([this](const QString &error) { soundOutputChanged(error); });
}

SoundLossAlert::~SoundLossAlert()
{
    // The watcher holds a bare pointer to this object, so it is removed before the object goes.
    media::watchSoundOutput({});
}

QString SoundLossAlert::messageFor(const QString &reason)
{
    return withSoundSystemReason(
        tr("Tonrix goes on without sound. Check that a sound device is connected and "
           "not in use by another program: the sound comes back by itself with the "
           "next song once the device works again."),
        reason);
}

QString SoundLossAlert::withSoundSystemReason(const QString &message, const QString &reason)
{
    if (reason.isEmpty())
        return message;
    return message + QStringLiteral("\n\n") + tr("The sound system said: %1").arg(reason);
}

void SoundLossAlert::soundOutputChanged(const QString &error)
{
    // Back before the player was told: nothing to tell any more.
    if (m_pendingAlert != 0) {
        // A second error also cancels the waiting alert, so only the latest reason is shown.
        platform::clock().cancel(m_pendingAlert);
        m_pendingAlert = 0;
    }
    if (error.isEmpty())
        return;
    const QString message = messageFor(error);
    QPointer<SoundLossAlert> alive(this);
    m_pendingAlert = platform::performAfterDelay(0.0, [alive, message] {
        if (!alive)
            return;
        // Cleared before presenting, so that a report arriving while the alert is open does not
        // cancel a callback that has already run.
        alive->m_pendingAlert = 0;
        alive->m_present([message] {
            platform::runAlertSheet(tr("No sound output could be opened."), message, tr("OK"));
        });
    });
}

void SoundLossAlert::reportMissingOutputOnce()
{
    if (m_missingOutputReported)
        return;
    // Set before the check, so a start with working sound uses up the one report too.
    m_missingOutputReported = true;
    if (media::soundOutputAvailable())
        return;
    const QString message = withSoundSystemReason(
        tr("Tonrix will run the quiz without sound. Check that a sound device is "
           "connected and not in use by another program, then start Tonrix again."),
        media::soundOutputError());
    platform::runAlertPanel(tr("No sound output could be opened."), message, tr("OK"));
}
