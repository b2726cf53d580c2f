#pragma once

#include <QObject>
#include <QString>

// Tells the player, once per run, that the preferences cannot be written (a
// read-only or full configuration folder), naming the folder and the
// reason: otherwise the hall of fame and the settings would be lost without
// a word when the game quits. The game goes on; the store keeps the changes
// in memory and writes them all at its next successful write.
//
// Watches the standard preferences store for as long as it lives. The alert
// comes from the event loop, never from inside the write that failed (which
// may run in the middle of a sheet or a timer step).
class PreferencesFailureAlert : public QObject
{
    Q_OBJECT

public:
    explicit PreferencesFailureAlert(QObject *parent = nullptr);
    ~PreferencesFailureAlert() override;

    // The alert's message for a write of `path` that failed for `reason`.
    static QString messageFor(const QString &path, const QString &reason);

private:
    void writeFailed(const QString &path, const QString &reason);

    bool m_told = false;
};
