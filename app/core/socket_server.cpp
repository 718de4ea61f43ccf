#include "core/socket_server.h"

#include <sys/socket.h>
#include <sys/types.h>
#if defined(Q_OS_MACOS)
#include <sys/un.h>
#endif

#include <QFile>
#include <QLocalSocket>

#include "common/print.h"

namespace karvo {

SocketServer::SocketServer(QString path, QObject* parent)
    : QObject(parent)
    , _path(std::move(path))
{
    // Qt binds inside a private directory and applies these permissions before the socket
    // appears at its path, so no other user can connect even for a moment.
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, &SocketServer::acceptPending);
}

bool SocketServer::listen()
{
    if (_server.isListening())
        return true;
    if (QFile::exists(_path) && !QFile::remove(_path))
        return false;
    if (!_server.listen(_path))
        return false;
    QFile::setPermissions(_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void SocketServer::close()
{
    _server.close();
    if (QFile::exists(_path))
        QFile::remove(_path);
}

qint64 SocketServer::peerProcessId(const QLocalSocket& socket)
{
    const auto fd = int(socket.socketDescriptor());
    if (fd < 0)
        return -1;
#if defined(Q_OS_LINUX)
    ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return credentials.pid;
#elif defined(Q_OS_MACOS)
    pid_t pid = 0;
    socklen_t size = sizeof(pid);
    if (::getsockopt(fd, SOL_LOCAL, LOCAL_PEERPID, &pid, &size) != 0)
        return -1;
    return pid;
#else
    return -1;
#endif
}

void SocketServer::acceptPending()
{
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
        const qint64 peer = peerProcessId(*socket);
        if (_expectedPeer > 0 && peer == _expectedPeer) {
            Q_EMIT peerConnected(socket);
            continue;
        }
        commonPrint().log(
            QStringLiteral("core socket: refused a connection from process %1").arg(peer), LogLevel::warning);
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace karvo
