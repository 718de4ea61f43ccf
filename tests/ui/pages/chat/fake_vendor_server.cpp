#include "fake_vendor_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

using namespace Qt::StringLiterals;

namespace karvo::test {

namespace {

struct Served
{
    QString file;
    QByteArray type;
};

const QHash<QString, Served>& routes()
{
    static const QHash<QString, Served> table {
        { u"/chat/embed/"_s, { u"crisp_embed.html"_s, "text/html; charset=utf-8" } },
        { u"/l.js"_s, { u"crisp_loader.js"_s, "text/javascript; charset=utf-8" } },
        { u"/chat.css"_s, { u"chat.css"_s, "text/css; charset=utf-8" } },
        { u"/packs/js/sdk.js"_s, { u"chatwoot_sdk.js"_s, "text/javascript; charset=utf-8" } },
        { u"/salesmartly.html"_s, { u"salesmartly.html"_s, "text/html; charset=utf-8" } },
        { u"/guarded.html"_s, { u"guarded.html"_s, "text/html; charset=utf-8" } },
        { u"/frame.html"_s, { u"frame.html"_s, "text/html; charset=utf-8" } },
        { u"/permissions.html"_s, { u"permissions.html"_s, "text/html; charset=utf-8" } },
        { u"/elsewhere.html"_s, { u"frame.html"_s, "text/html; charset=utf-8" } },
    };
    return table;
}

} // namespace

FakeVendorServer::FakeVendorServer(QObject* parent)
    : QObject(parent)
{
    _server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const QString path = request.url().path();
        _requests.append({ path, request.value("User-Agent") });
        // A chat address whose server sends the view on: to the same server under another
        // origin, or to an address no chat may load.
        if (path == u"/moved"_s || path == u"/moved-away"_s) {
            const QByteArray to = path == u"/moved"_s ? otherOrigin().resolved(QUrl(u"/salesmartly.html"_s)).toEncoded()
                                                      : "http://example.invalid/chat";
            responder.writeStatusLine(QHttpServerResponder::StatusCode::Found);
            responder.writeHeader("Location", to);
            responder.writeHeader("Content-Length", "0");
            responder.writeBody(QByteArray());
            return;
        }
        const auto found = routes().constFind(path);
        QByteArray body;
        QByteArray type = "text/plain";
        int status = 404;
        if (found != routes().constEnd() && !_removed.contains(path)) {
            QFile file(QStringLiteral(KARVO_TEST_FIXTURES) + u"/chat/"_s + found->file);
            if (file.open(QIODevice::ReadOnly)) {
                body = file.readAll();
                body.replace("{{OTHER_ORIGIN}}", otherOrigin().toString().toUtf8());
                type = found->type;
                status = 200;
            }
        }
        if (status != 200)
            body = "not found";
        responder.writeStatusLine(QHttpServerResponder::StatusCode(status));
        responder.writeHeader("Content-Type", type);
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        responder.writeBody(body);
    });
}

quint16 FakeVendorServer::listen()
{
    _port = _server.listen(QHostAddress::LocalHost, 0);
    return _port;
}

QUrl FakeVendorServer::base() const
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(_port));
}

QUrl FakeVendorServer::otherOrigin() const
{
    return QUrl(u"http://localhost:%1"_s.arg(_port));
}

QUrl FakeVendorServer::url(const QString& path) const
{
    return QUrl(base().toString() + path);
}

quint16 deadPort()
{
    // A socket bound without SO_REUSEADDR and never listening, open until the process ends:
    // connections to its port are refused, and no other process can take the port meanwhile.
    static const quint16 port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            qFatal("no port to hold for the dead address");
        return ntohs(address.sin_port);
    }();
    return port;
}

} // namespace karvo::test

#include "moc_fake_vendor_server.cpp"
