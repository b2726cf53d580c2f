#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One game per user and preferences folder: two games writing the same
// preferences would drop each other's hall-of-fame entries. The first game
// holds a lock file beside the preferences (a crashed game's lock is stale
// and taken over) and listens on a local socket; a second start asks it to
// bring its window forward and ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `preferencesPath`: the preferences file the games would share.
    explicit SingleInstance(const QString &preferencesPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one game. False when another game
    // runs: it has been asked to come forward (`told` says whether it
    // answered), and this process should end.
    bool claim(bool *told = nullptr);

signals:
    // A second start asked this game to come forward.
    void activationRequested();

private:
    QString m_serverName;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

// Brings the application's main window to the front: shown, raised and
// active, unminimised.
void bringMainWindowForward();
