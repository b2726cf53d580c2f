#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One game per user and preferences folder: two games writing the same
// preferences would drop each other's hall-of-fame entries. The first game
// holds a lock file beside the preferences (a lock that names no live game
// of this user on this host is stale and taken over) and listens on a local
// socket in the user's private runtime folder; a second start asks it to
// bring its window forward and ends. Both ends talk only to a process of
// the same user.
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

    // Stops listening and gives the lock back, removing both files. Runs
    // at destruction and when the program is ended by terminate(), which
    // destroys nothing.
    void release();

    QString lockFilePath() const { return m_lock.fileName(); }
    // The socket's file name, the same for every game of this preferences
    // file.
    QString socketName() const { return m_socketName; }
    // Where the socket is, in the private runtime folder; empty when there
    // is no such folder (the lock alone then keeps a second game out).
    QString socketPath() const { return m_socketPath; }
    // After a claim that failed: the process id of the game named by the
    // lock, or 0 when the lock names none but could not be taken over.
    qint64 runningGamePid() const { return m_runningGamePid; }

signals:
    // A second start asked this game to come forward.
    void activationRequested();

private:
    bool takeLock();
    void listen();
    bool askToComeForward();

    QString m_socketName;
    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    qint64 m_runningGamePid = 0;
};

// Brings the application's main window to the front: shown, raised and
// active, unminimised.
void bringMainWindowForward();
