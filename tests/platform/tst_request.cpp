#include <QNetworkProxyQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "await_task.h"
#include "common/error.h"
#include "common/versions.h"
#include "hostile_server.h"
#include "l10n/app_localizations.h"
#include "platform/http_overrides.h"
#include "platform/request.h"
#include "test_main.h"

using namespace karvo;
using namespace karvo::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(karvo::UpdateManifest)

namespace {

// A one-route-per-path HTTP/1.1 server on 127.0.0.1 that remembers each request's head. It
// also serves as the core's mixed port: a proxied request arrives with an absolute URL.
class TestHttpServer : public QObject
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        bool silent = false; // never answer
    };

    TestHttpServer()
    {
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
            }
        });
        QVERIFY(_server.listen(QHostAddress::LocalHost));
    }

    quint16 port() const { return _server.serverPort(); }
    QString url(const QString& path) const { return u"http://127.0.0.1:%1%2"_s.arg(port()).arg(path); }

    QMap<QString, Reply> routes; // by request target as received
    QList<QByteArray> heads;

    QByteArray lastHeader(const QByteArray& name) const
    {
        for (const QByteArray& line : heads.last().split('\n')) {
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        }
        return {};
    }
    QByteArray lastRequestLine() const { return heads.last().split('\r').first(); }

private:
    void onData(QTcpSocket* socket)
    {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        buffer.clear();
        heads.append(head);
        const QString target = QString::fromLatin1(head.split(' ').value(1));
        const Reply reply = routes.value(target, Reply { 404, "missing", false });
        if (reply.silent)
            return;
        const QByteArray reason = reply.status == 200 ? "OK" : (reply.status == 404 ? "Not Found" : "Failed");
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reason
            + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
            + "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + reply.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer _server;
    QMap<QTcpSocket*, QByteArray> _buffers;
};

struct ProxyState
{
    int mixedPort = 7892;
    bool running = false;
};

QString defaultUa()
{
    return u"Trellan/v"_s + QStringLiteral(KARVO_VERSION) + u" clash-verge Platform/macos"_s;
}

} // namespace

class TestRequest : public QObject
{
    Q_OBJECT

    ProxyState _proxy;

private Q_SLOTS:
    void initTestCase()
    {
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        VeltoHttpOverrides::setSources({ [this] { return _proxy.mixedPort; }, [this] { return _proxy.running; } });
    }

    void init()
    {
        _proxy = {};
        request().setGlobalUaProvider({});
        request().setAppVersionProvider([] { return QStringLiteral(KARVO_VERSION); });
        request().setTransferTimeout(std::chrono::milliseconds(0));
    }

    void handleFindProxy_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stopped, outside") << false << u"https://sub.example.com/a"_s << u"DIRECT"_s;
        QTest::newRow("stopped, localhost") << false << u"http://localhost:8080/"_s << u"DIRECT"_s;
        QTest::newRow("running, outside") << true << u"https://sub.example.com/a"_s << u"PROXY localhost:7892"_s;
        QTest::newRow("running, loopback") << true << u"http://127.0.0.1:9090/x"_s << u"DIRECT"_s;
        QTest::newRow("running, localhost") << true << u"http://localhost:9090/x"_s << u"PROXY localhost:7892"_s;
        QTest::newRow("running, other loopback") << true << u"http://127.0.0.2/"_s << u"PROXY localhost:7892"_s;
    }

    void handleFindProxy()
    {
        QFETCH(bool, running);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        _proxy.running = running;
        QCOMPARE(VeltoHttpOverrides::handleFindProxy(QUrl(url)), expected);

        VeltoHttpOverrides factory;
        const QNetworkProxy proxy = factory.queryProxy(QNetworkProxyQuery(QUrl(url))).value(0);
        if (expected == u"DIRECT"_s) {
            QCOMPARE(proxy.type(), QNetworkProxy::NoProxy);
        } else {
            QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
            QCOMPARE(proxy.hostName(), u"localhost"_s);
            QCOMPARE(proxy.port(), quint16(7892));
        }
    }

    void listeningSocketsStayDirect()
    {
        _proxy.running = true;
        VeltoHttpOverrides factory;
        const auto proxies = factory.queryProxy(QNetworkProxyQuery(quint16(8080), {}, QNetworkProxyQuery::TcpServer));
        QCOMPARE(proxies.value(0).type(), QNetworkProxy::NoProxy);
    }

    void proxyDecisionForRealTraffic()
    {
        TestHttpServer server;
        server.routes[u"http://subscription.invalid/sub"_s] = { 200, "via proxy" };
        server.routes[u"/direct"_s] = { 200, "direct" };

        // Running: an outside host goes to the mixed port (our server), as an absolute URL.
        _proxy = { server.port(), true };
        const HttpResponse proxied = awaitTask(request().getFileResponseForUrl(u"http://subscription.invalid/sub"_s));
        QCOMPARE(proxied.body, QByteArray("via proxy"));
        QCOMPARE(server.lastRequestLine(), QByteArray("GET http://subscription.invalid/sub HTTP/1.1"));

        // 127.0.0.1 always goes direct, even while running.
        const HttpResponse direct = awaitTask(request().getFileResponseForUrl(server.url(u"/direct"_s)));
        QCOMPARE(direct.body, QByteArray("direct"));
        QCOMPARE(server.lastRequestLine(), QByteArray("GET /direct HTTP/1.1"));

        // Stopped: the outside host is asked directly, so the proxy never sees it.
        _proxy.running = false;
        const int seen = server.heads.size();
        QVERIFY_THROWS_EXCEPTION(
            KarvoError, awaitTask(request().getFileResponseForUrl(u"http://subscription.invalid/sub"_s)));
        QCOMPARE(server.heads.size(), seen);
    }

    void userAgent_data()
    {
        QTest::addColumn<std::optional<QString>>("globalUa");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << std::optional<QString>() << defaultUa();
        QTest::newRow("blank") << std::optional(u"   "_s) << defaultUa();
        QTest::newRow("set") << std::optional(u"  clash.meta/1.18 "_s) << u"clash.meta/1.18"_s;
    }

    void userAgent()
    {
        QFETCH(std::optional<QString>, globalUa);
        QFETCH(QString, expected);
        TestHttpServer server;
        server.routes[u"/sub"_s] = { 200, "proxies: []" };
        request().setGlobalUaProvider([globalUa] { return globalUa; });

        const HttpResponse response = awaitTask(request().getFileResponseForUrl(server.url(u"/sub"_s)));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.header("content-type"), u"text/plain"_s);
        QCOMPARE(QString::fromUtf8(server.lastHeader("User-Agent")), expected);

        awaitTask(request().getTextResponseForUrl(server.url(u"/sub"_s)));
        QCOMPARE(QString::fromUtf8(server.lastHeader("User-Agent")), expected);
    }

    void packageUa() { QCOMPARE(packageInfoUa(u"1.2.3"_s), u"Trellan/v1.2.3 clash-verge Platform/macos"_s); }

    void downloadFailures()
    {
        TestHttpServer server;
        server.routes[u"/gone"_s] = { 404, "no" };
        server.routes[u"/broken"_s] = { 500, "oops" };
        server.routes[u"/hang"_s] = { 200, {}, true };

        auto failureOf = [](QCoro::Task<HttpResponse> task) -> QString {
            try {
                awaitTask(std::move(task));
            } catch (const KarvoError& error) {
                return error.message();
            }
            return u"<no failure>"_s;
        };
        const QString networkException = u"Network exception, please check your connection and try again"_s;
        QCOMPARE(failureOf(request().getFileResponseForUrl(server.url(u"/gone"_s))), networkException);
        QCOMPARE(failureOf(request().getFileResponseForUrl(server.url(u"/broken"_s))), networkException);

        // A stalled transfer reports as a time-out, not as an unknown error.
        request().setTransferTimeout(std::chrono::milliseconds(200));
        const QString timeout = failureOf(request().getFileResponseForUrl(server.url(u"/hang"_s)));
        QVERIFY2(timeout.contains(u"took longer than 200 ms"_s), qPrintable(timeout));

        // A refused connection keeps its own text. The port is held by a socket that never
        // listens, so no other process can take it and answer meanwhile.
        QTcpSocket closed;
        QVERIFY(closed.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
        const quint16 closedPort = closed.localPort();
        const QString refused = failureOf(request().getFileResponseForUrl(u"http://127.0.0.1:%1/x"_s.arg(closedPort)));
        QVERIFY2(refused.contains(u"refused"_s, Qt::CaseInsensitive), qPrintable(refused));

        // The text download passes the transport's own error on.
        const QString textFailure = failureOf(request().getTextResponseForUrl(server.url(u"/gone"_s)));
        QVERIFY(textFailure != networkException);
        QVERIFY2(textFailure.contains(u"Not Found"_s), qPrintable(textFailure));
    }

    // A hostile subscription: a body far past the limit stops being read at the limit, and
    // one that trickles in ends at the deadline. Either way the user reads why.
    void runawayDownloadsAreCut()
    {
        const auto failureOf = [](QCoro::Task<HttpResponse> task) -> QString {
            try {
                awaitTask(std::move(task));
            } catch (const KarvoError& error) {
                return error.message();
            }
            return u"<no failure>"_s;
        };
        constexpr qint64 replySize = 200 * 1024 * 1024;
        for (const bool declareLength : { true, false }) {
            test::HostileServer hostile;
            hostile.sendLarge({ "proxies:\n", '#', {}, replySize }, declareLength);
            QCOMPARE(failureOf(request().getFileResponseForUrl(hostile.baseUrl() + u"/profile"_s)),
                l10n().responseDataTooLarge());
            // The limit, and no more than the kernel's buffers past it.
            QVERIFY2(hostile.bytesSent() < replySize / 2, qPrintable(QString::number(hostile.bytesSent())));
        }

        test::HostileServer trickle;
        trickle.sendTrickle(std::chrono::milliseconds(20));
        request().setDownloadDeadline(std::chrono::milliseconds(300));
        const QString timeout = failureOf(request().getFileResponseForUrl(trickle.baseUrl() + u"/profile"_s));
        request().setDownloadDeadline(Request::downloadDeadline);
        QVERIFY2(timeout.contains(u"in all"_s), qPrintable(timeout));
    }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("patch 10 > 9") << u"1.2.10"_s << u"1.2.9"_s << 1;
        QTest::newRow("missing part is 0") << u"1.2"_s << u"1.2.0"_s << 0;
        QTest::newRow("build 5 < 12") << u"1.2.0+5"_s << u"1.2.0+12"_s << -1;
        QTest::newRow("no build < build") << u"1.2.0"_s << u"1.2.0+1"_s << -1;
        QTest::newRow("fourth part ignored") << u"1.2.3.9"_s << u"1.2.3.1"_s << 0;
        QTest::newRow("major decides") << u"2.0.0"_s << u"1.99.99"_s << 1;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(karvo::compareVersions(a, b), expected);
        QCOMPARE(karvo::compareVersions(b, a), -expected);
    }

    void compareVersionsRejectsText()
    {
        QVERIFY_THROWS_EXCEPTION(KarvoError, karvo::compareVersions(u"1.x.0"_s, u"1.0.0"_s));
        QVERIFY_THROWS_EXCEPTION(KarvoError, karvo::compareVersions(u"1.0.0+"_s, u"1.0.0"_s));
    }

    void checkForUpdate_data()
    {
        QTest::addColumn<UpdateManifest>("manifest");
        QTest::addColumn<QVariantMap>("expected"); // empty: none
        const QString newVersion = u"New version available"_s;
        QTest::newRow("newer, leading v")
            << UpdateManifest { u"v2.0.0"_s, std::nullopt, u"https://dl/a.dmg"_s, std::nullopt }
            << QVariantMap { { u"tag_name"_s, u"v2.0.0"_s }, { u"name"_s, u"v2.0.0"_s }, { u"body"_s, newVersion },
                   { u"html_url"_s, u"https://dl/a.dmg"_s }, { u"download_url"_s, u"https://dl/a.dmg"_s },
                   { u"version"_s, u"v2.0.0"_s } };
        QTest::newRow("newer, Intel link only")
            << UpdateManifest { u"2"_s, u"notes"_s, std::nullopt, u"https://dl/x86.dmg"_s }
            << QVariantMap { { u"tag_name"_s, u"2"_s }, { u"name"_s, u"2"_s }, { u"body"_s, u"notes"_s },
                   { u"html_url"_s, QString() }, { u"download_url"_s, QVariant() }, { u"version"_s, u"2"_s },
                   { u"download_url_amd"_s, u"https://dl/x86.dmg"_s } };
        QTest::newRow("same version") << UpdateManifest { u"1.0.0"_s, u"notes"_s, std::nullopt, std::nullopt }
                                      << QVariantMap {};
        QTest::newRow("older version") << UpdateManifest { u"0.9.9"_s, std::nullopt, std::nullopt, std::nullopt }
                                       << QVariantMap {};
        QTest::newRow("no version") << UpdateManifest { std::nullopt, u"notes"_s, std::nullopt, std::nullopt }
                                    << QVariantMap {};
        // A failed check: the map holds "failed".
        QTest::newRow("version not numeric")
            << UpdateManifest { u"latest"_s, std::nullopt, std::nullopt, std::nullopt }
            << QVariantMap { { u"failed"_s, true } };
    }

    void checkForUpdate()
    {
        QFETCH(UpdateManifest, manifest);
        QFETCH(QVariantMap, expected);
        request().setAppVersionProvider([] { return u"1.0.0"_s; });
        if (expected.contains(u"failed"_s)) {
            QVERIFY_THROWS_EXCEPTION(KarvoError, request().checkForUpdate(manifest));
        } else {
            const std::optional<QVariantMap> information = request().checkForUpdate(manifest);
            if (expected.isEmpty())
                QVERIFY(!information);
            else
                QCOMPARE(information, std::optional(expected));
        }
        request().setAppVersionProvider([] { return QStringLiteral(KARVO_VERSION); });
    }
};

KARVO_TEST_MAIN(TestRequest)
#include "tst_request.moc"
