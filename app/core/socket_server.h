#pragma once

#include <functional>

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace karvo {

// The listening end of the core's connection: a Unix-domain socket readable and writable by
// its owner only, that hands on only connections coming from the process it expects (checked
// by the peer's credentials, not by anything the peer says). Every other connection is closed
// and logged.
class SocketServer : public QObject
{
    Q_OBJECT

public:
    explicit SocketServer(QString path, QObject* parent = nullptr);

    // Binds, replacing a file of ours at the path that nothing listens on (a socket left by an
    // earlier run); false on failure, or when the path is taken by a live socket or by a file
    // of another user.
    bool listen();
    bool isListening() const { return _server.isListening(); }
    // Stops listening and deletes the socket file.
    void close();
    const QString& path() const { return _path; }
    // Another path to bind to; only while not listening.
    void setPath(QString path) { _path = std::move(path); }

    // Whether `path` is a file of this user that no server listens on.
    static bool isStaleOwnFile(const QString& path);
    // Deletes our socket files ("KarvoCoreSocket_*.sock") in `dir` that nothing listens on;
    // gives how many went.
    static int removeStaleSockets(const QString& dir);

    // The process id a connection must come from; 0 refuses every connection.
    void setExpectedPeer(qint64 pid) { _expectedPeer = pid; }

    // The process id at the other end of a connected local socket, or -1 when unknown.
    static qint64 peerProcessId(const QLocalSocket& socket);

Q_SIGNALS:
    // A connection from the expected process; the receiver takes ownership of the socket.
    void peerConnected(QLocalSocket* socket);

private:
    void acceptPending();

    QString _path;
    QLocalServer _server;
    qint64 _expectedPeer = 0;
};

} // namespace karvo
