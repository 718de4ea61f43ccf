#include "core/socket_server.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

bool SocketServer::isStaleOwnFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::lstat(name.constData(), &info) != 0 || info.st_uid != ::geteuid() || S_ISDIR(info.st_mode))
        return false;
    if (!S_ISSOCK(info.st_mode))
        return true;
    sockaddr_un address {};
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only a refused connection proves that nobody listens; a busy server is alive.
    const bool refused
        = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return refused;
}

int SocketServer::removeStaleSockets(const QString& dir)
{
    if (dir.isEmpty())
        return 0;
    int removed = 0;
    const QStringList names
        = QDir(dir).entryList({ QStringLiteral("KarvoCoreSocket_*.sock") }, QDir::System | QDir::Files);
    for (const QString& name : names) {
        const QString path = dir + u'/' + name;
        if (isStaleOwnFile(path) && QFile::remove(path))
            ++removed;
    }
    if (removed > 0)
        commonPrint().log(QStringLiteral("removed %1 stale core socket files in %2").arg(removed).arg(dir));
    return removed;
}

bool SocketServer::listen()
{
    if (_server.isListening())
        return true;
    const QFileInfo existing(_path);
    if (existing.exists() || existing.isSymLink()) {
        if (!isStaleOwnFile(_path) || !QFile::remove(_path))
            return false;
    }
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

#include "moc_socket_server.cpp"
