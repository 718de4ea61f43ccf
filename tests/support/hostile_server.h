#pragma once

#include <memory>

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace karvo::test {

// An HTTP peer on 127.0.0.1 that answers every request with a hostile reply: a body of any
// size made up as the socket drains (never held in memory), or one that trickles in a byte
// at a time. It counts what it managed to send, which is what the client had to take.
class HostileServer : public QObject
{
public:
    // The body: `head`, then `filler` repeated up to `size` bytes in all, then `tail`.
    struct Body
    {
        QByteArray head;
        char filler = ' ';
        QByteArray tail;
        qint64 size = 0;
    };

    explicit HostileServer(QObject* parent = nullptr)
        : QObject(parent)
    {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                socket->setParent(this);
                // What it counts as sent then stays close to what the client took.
                socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
                ++_requests;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                    socket->setProperty("request", request);
                    if (request.contains("\r\n\r\n") && !socket->property("answered").toBool()) {
                        socket->setProperty("answered", true);
                        answer(socket);
                    }
                });
            }
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(_server.serverPort()); }

    // A reply of `body`, with its length declared or (chunked off) just closed at the end.
    void sendLarge(Body body, bool declareLength)
    {
        _body = std::move(body);
        _declareLength = declareLength;
        _trickle = false;
    }

    // A reply whose body arrives one byte every `interval`, for ever.
    void sendTrickle(std::chrono::milliseconds interval)
    {
        _trickle = true;
        _interval = interval;
    }

    qint64 bytesSent() const { return _sent; }
    int requests() const { return _requests; }

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray headers = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
        if (_trickle) {
            socket->write(headers + "\r\n{\"data\":");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            timer->start(_interval);
            return;
        }
        if (_declareLength)
            headers += "Content-Length: " + QByteArray::number(_body.size) + "\r\n";
        socket->write(headers + "\r\n");
        const auto offset = std::make_shared<qint64>(0);
        const auto pump = [this, socket, offset] {
            // A few chunks in flight at most: the reply is made up as it goes.
            while (socket->bytesToWrite() < 256 * 1024 && *offset < _body.size) {
                const qint64 fillerEnd = _body.size - _body.tail.size();
                QByteArray chunk;
                if (*offset < _body.head.size())
                    chunk = _body.head.mid(*offset);
                else if (*offset < fillerEnd)
                    chunk = QByteArray(int(std::min<qint64>(64 * 1024, fillerEnd - *offset)), _body.filler);
                else
                    chunk = _body.tail.mid(*offset - fillerEnd);
                *offset += chunk.size();
                if (socket->write(chunk) < 0)
                    return;
            }
            if (*offset >= _body.size && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, pump](qint64 written) {
            _sent += written;
            pump();
        });
        pump();
    }

    QTcpServer _server;
    Body _body;
    bool _declareLength = true;
    bool _trickle = false;
    std::chrono::milliseconds _interval { 1000 };
    qint64 _sent = 0;
    int _requests = 0;
};

} // namespace karvo::test
