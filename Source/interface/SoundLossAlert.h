#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QString>

#include <functional>

// Tells the player when the sound device stops working in the middle of a
// run (unplugged, the sound server gone): the no-sound alert with the sound
// system's reason, once, and again only after the sound has come back and
// gone again. The game goes on without sound meanwhile; the media layer
// tries the device again for every song, so the sound comes back by itself.
//
// Watches the media layer for as long as it lives. The alert comes from the
// event loop, never from inside the movie call that found the device gone
// (a question's set-up, a resumed sample).
class SoundLossAlert : public QObject
{
    Q_OBJECT

public:
    // Runs the alert it is given, the game waiting paused meanwhile.
    using Presenter = std::function<void(const std::function<void()> &alert)>;
    explicit SoundLossAlert(Presenter present, QObject *parent = nullptr);
    ~SoundLossAlert() override;

    // The alert's message for a device that stopped opening for `reason`.
    static QString messageFor(const QString &reason);
    // `message` followed by the sound system's own `reason`, when it gave
    // one: the paragraph every no-sound alert ends with.
    static QString withSoundSystemReason(const QString &message, const QString &reason);

    // Once per run, after the settings page first appears: says so when the
    // game has to play silently from the start.
    void reportMissingOutputOnce();

private:
    void soundOutputChanged(const QString &error);

    Presenter m_present;
    platform::CallbackId m_pendingAlert = 0;
    bool m_missingOutputReported = false;
};
