#pragma once

// The chat vendors as the tests see them: their pages and stand-ins for their loader and SDK
// scripts (tests/fixtures/chat), served on 127.0.0.1. The stand-in scripts record the commands
// they receive in window.fakeVendor; the server records each request's path and user agent.

#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

namespace karvo::test {

struct VendorRequest
{
    QString path;
    QByteArray userAgent;
};

class FakeVendorServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeVendorServer(QObject* parent = nullptr);

    // Listens on a free loopback port; answers the port (0 when it cannot listen).
    quint16 listen();
    quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>"; the same server as "http://localhost:<port>" is another origin.
    QUrl base() const;
    QUrl otherOrigin() const;
    QUrl url(const QString& path) const;

    // Makes a path answer 404.
    void remove(const QString& path) { _removed.insert(path); }
    QList<VendorRequest> requests() const { return _requests; }

private:
    QHttpServer _server;
    quint16 _port = 0;
    QSet<QString> _removed;
    QList<VendorRequest> _requests;
};

// A port on 127.0.0.1 that nothing listens on, held for the whole run.
quint16 deadPort();

} // namespace karvo::test
