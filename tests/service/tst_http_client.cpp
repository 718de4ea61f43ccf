#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "await_task.h"
#include "l10n/app_localizations.h"
#include "platform/http_overrides.h"
#include "service/http_client.h"
#include "test_main.h"

using namespace Qt::StringLiterals;
using namespace karvo;
using karvo::service::HttpClient;
using karvo::service::HttpFailure;
using karvo::service::HttpFailureKind;
using karvo::service::HttpRequest;
using karvo::test::awaitTask;

namespace {

// A name that never resolves (a reserved top-level domain).
const QString unknownHost = u"karvo-test.invalid"_s;

bool tlsLibraryLoaded()
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("qopensslbackend");
}

HttpRequest get(const QString& url)
{
    HttpRequest request;
    request.url = QUrl(url);
    return request;
}

// A stand-in for the core's mixed port: keeps the head of each request and answers 502.
class RecordingProxy : public QObject
{
public:
    RecordingProxy()
    {
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    _buffer += socket->readAll();
                    if (!_buffer.contains("\r\n\r\n"))
                        return;
                    heads.append(_buffer.left(_buffer.indexOf("\r\n")));
                    _buffer.clear();
                    socket->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
        QVERIFY(_server.listen(QHostAddress::LocalHost));
    }

    int port() const { return _server.serverPort(); }

    QList<QByteArray> heads;

private:
    QTcpServer _server;
    QByteArray _buffer;
};

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First: the process has not loaded the TLS library yet.
    void anUnknownHttpsHostFailsBeforeTheTlsLibraryLoads()
    {
        QVERIFY(!tlsLibraryLoaded());
        HttpClient client({});
        HttpRequest post = get(u"https://%1/api/v1/passport/auth/login"_s.arg(unknownHost));
        post.method = "POST";
        post.body = "{}";
        for (const HttpRequest& request : { get(u"https://%1/s.json"_s.arg(unknownHost)), post }) {
            try {
                awaitTask(client.send(request));
                QFAIL("an unknown host answered");
            } catch (const HttpFailure& failure) {
                QCOMPARE(failure.kind, HttpFailureKind::connectionError);
                QVERIFY(failure.socketError);
                QVERIFY(!failure.mayHaveArrived);
                QCOMPARE(failure.message(), u"Host %1 not found"_s.arg(unknownHost));
            }
        }
        QVERIFY(!tlsLibraryLoaded());
    }

    void closingCancelsARequestWhileItsHostIsLookedUp()
    {
        HttpClient client({});
        auto sending = client.send(get(u"https://%1/s.json"_s.arg(unknownHost)));
        client.close();
        try {
            awaitTask(std::move(sending));
            QFAIL("a closed client's request went on");
        } catch (const HttpFailure& failure) {
            QCOMPARE(failure.kind, HttpFailureKind::cancel);
        }
    }

    // While the core runs, its mixed port resolves the name: the client must not judge it by
    // this computer's resolver, which may not know it.
    void aProxiedRequestLeavesTheNameToTheProxy()
    {
        RecordingProxy proxy;
        VeltoHttpOverrides::setSources({ [&proxy] { return proxy.port(); }, [] { return true; } });
        const auto restore = qScopeGuard([] { VeltoHttpOverrides::setSources({}); });
        HttpClient client({});
        QVERIFY_THROWS_EXCEPTION(HttpFailure, awaitTask(client.send(get(u"https://%1/s.json"_s.arg(unknownHost)))));
        QCOMPARE(proxy.heads.value(0), "CONNECT %1:443 HTTP/1.1"_ba.replace("%1", unknownHost.toLatin1()));
    }

    // The failures we tell apart reach the user in the user's language, never in the network
    // layer's English.
    void failuresInTheUsersWords_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("refused") << u"refused"_s << u"В подключении отказано"_s;
        QTest::newRow("closed") << u"closed"_s << u"Сервер закрыл соединение"_s;
        QTest::newRow("not found") << u"not found"_s << u"Узел %1 не найден"_s.arg(unknownHost);
    }

    void failuresInTheUsersWords()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        AppLocalizations::load(Locale { u"ru"_s, std::nullopt, std::nullopt });
        const auto english = qScopeGuard([] {
            AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        });
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QString url = u"http://127.0.0.1:%1/s.json"_s.arg(server.serverPort());
        if (how == u"refused")
            server.close();
        else if (how == u"closed")
            connect(&server, &QTcpServer::newConnection, &server, [&server] {
                while (QTcpSocket* socket = server.nextPendingConnection())
                    socket->close();
            });
        else
            url = u"https://%1/s.json"_s.arg(unknownHost);
        HttpClient client({});
        try {
            awaitTask(client.send(get(url)));
            QFAIL("the request went through");
        } catch (const HttpFailure& failure) {
            QCOMPARE(failure.message(), expected);
        }
    }
};

KARVO_TEST_MAIN(TestHttpClient)
#include "tst_http_client.moc"
