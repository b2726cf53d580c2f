#include "Source/startup/SingleInstance.h"

#include "Source/startup/LockFileHolder.h"
#include "Source/startup/PrivateRuntimeFolder.h"

#include "platform/Application.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QPointer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kAnswerMilliseconds = 2000;
// Starts racing for one stale lock take turns; beyond this many, the lock
// is taken as held.
constexpr int kLockAttempts = 3;
// A second start asks, the game answers once it has come forward.
const QByteArray kComeForward = QByteArrayLiteral("come forward\n");
const QByteArray kComingForward = QByteArrayLiteral("coming\n");
constexpr qint64 kLongestRequest = 64;

// A socket name of the preferences file's own, short enough for any
// system's limit on socket paths.
QString socketNameFor(const QString &preferencesPath)
{
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(preferencesPath), QCryptographicHash::Sha1)
            .toHex();
    return QStringLiteral("tonrix-") + QString::fromLatin1(hash.left(24));
}

// Whether the process at the other end of a connected local socket is of
// this user. The socket file's place and mode keep others out already;
// this holds even where root, a wrong folder or a replaced file let them in.
bool peerIsThisUser(qintptr descriptor)
{
    struct ucred credentials = {};
    socklen_t length = sizeof credentials;
    return descriptor >= 0 &&
           ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           length == sizeof credentials && credentials.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(const QString &preferencesPath, QObject *parent)
    : QObject(parent), m_socketName(socketNameFor(QFileInfo(preferencesPath).absoluteFilePath())),
      m_lock(QFileInfo(preferencesPath).absolutePath() + QStringLiteral("/Tonrix.lock"))
{
    // A lock whose game is gone (killed, crashed) is taken over at once.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::claim(bool *told)
{
    if (told)
        *told = false;
    const QString folder = privateRuntimeFolder();
    m_socketPath = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + m_socketName;
    QDir().mkpath(QFileInfo(m_lock.fileName()).absolutePath());
    if (takeLock()) {
        listen();
        // terminate() (SIGTERM, a quit from a sheet) ends the process
        // without unwinding: the socket and the lock would stay behind.
        platform::atTerminate([alive = QPointer<SingleInstance>(this)] {
            if (alive)
                alive->release();
        });
        return true;
    }
    const bool answered = askToComeForward();
    if (told)
        *told = answered;
    return false;
}

// True when this process holds the lock, or when the folder takes no lock
// file at all (read-only): that must not keep the player from playing, so
// the game then runs unguarded.
bool SingleInstance::takeLock()
{
    const QString path = m_lock.fileName();
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (isOddLockEntry(path))
            removeStaleLock(path);
        if (m_lock.tryLock(0))
            return true;
        if (m_lock.error() != QLockFile::LockFailedError)
            return true;
        m_runningGamePid = liveGameNamedBy(path);
        if (m_runningGamePid != 0)
            return false;
        removeStaleLock(path);
    }
    qWarning("tonrix: the lock file %s names no running game but could not be taken over",
             qPrintable(path));
    return false;
}

void SingleInstance::listen()
{
    if (m_socketPath.isEmpty())
        return;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Left by a game that was killed: the lock is ours, so no game of
    // these preferences listens there.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        qWarning("tonrix: cannot listen on %s: %s", qPrintable(m_socketPath),
                 qPrintable(m_server->errorString()));
        m_server.reset();
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    if (socket->readLine() != kComeForward)
                        continue;
                    emit activationRequested();
                    socket->write(kComingForward);
                }
                if (socket->bytesAvailable() > kLongestRequest)
                    socket->abort();
            });
        }
    });
}

bool SingleInstance::askToComeForward()
{
    if (m_socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kAnswerMilliseconds))
        return false;
    // Whatever listens there and is not of this user is no game of ours,
    // and its answer means nothing.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        qWarning("tonrix: %s is another user's socket; not asking it", qPrintable(m_socketPath));
        socket.abort();
        return false;
    }
    // The answer comes from the game's event loop: a game that hangs, or
    // a server that only takes connections, does not give it.
    socket.write(kComeForward);
    if (!socket.waitForBytesWritten(kAnswerMilliseconds))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerMilliseconds))
            return false;
    }
    return socket.readLine() == kComingForward;
}

void SingleInstance::release()
{
    // Closing removes the socket file.
    if (m_server)
        m_server->close();
    m_server.reset();
    m_lock.unlock();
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
