#include "Source/startup/SingleInstance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>

namespace {

constexpr int kAnswerMilliseconds = 2000;
const QByteArray kComeForward = QByteArrayLiteral("come forward\n");

// A socket name of the folder's own, short enough for any system's limit.
QString serverNameFor(const QString &lockPath)
{
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(lockPath), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("tonrix-") + QString::fromLatin1(hash.left(24));
}

} // namespace

SingleInstance::SingleInstance(const QString &preferencesPath, QObject *parent)
    : QObject(parent),
      m_lock(QFileInfo(preferencesPath).absolutePath() + QStringLiteral("/Tonrix.lock"))
{
    m_serverName = serverNameFor(QFileInfo(preferencesPath).absoluteFilePath());
    // A lock whose game is gone (killed, crashed) is taken over at once.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(bool *told)
{
    QDir().mkpath(QFileInfo(m_lock.fileName()).absolutePath());
    if (!m_lock.tryLock(0) && m_lock.error() == QLockFile::LockFailedError) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        bool answered = false;
        if (socket.waitForConnected(kAnswerMilliseconds)) {
            socket.write(kComeForward);
            answered = socket.waitForBytesWritten(kAnswerMilliseconds);
            socket.disconnectFromServer();
        }
        if (told)
            *told = answered;
        return false;
    }
    // A folder that takes no lock file (read-only) must not keep the player
    // from playing: then the game runs unguarded.
    m_server = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(m_serverName); // left by a game that crashed
    if (m_server->listen(m_serverName)) {
        connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    if (socket->readAll().contains(kComeForward.trimmed()))
                        emit activationRequested();
                });
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    return true;
}

void bringMainWindowForward()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow *>(widget) || !widget->isVisible())
            continue;
        widget->setWindowState((widget->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        widget->raise();
        widget->activateWindow();
    }
}
