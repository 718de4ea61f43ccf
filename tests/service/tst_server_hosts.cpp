// Proxy server host names: the line scan of profile text, the cleaner, extraction with its
// core fallback, and the race of JSON DNS-over-HTTPS resolvers (served on loopback).

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "await_task.h"
#include "common/error.h"
#include "common/json.h"
#include "service/server_hosts.h"
#include "test_main.h"

using namespace karvo;
using namespace karvo::service;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;

namespace {

// Resolvers on loopback, one path per behaviour.
class FakeResolvers
{
public:
    FakeResolvers()
    {
        const auto reply = [](QByteArray body, QHttpServerResponder::StatusCode status
                                              = QHttpServerResponder::StatusCode::Ok) {
            return QHttpServerResponse(QByteArrayLiteral("application/dns-json"), std::move(body), status);
        };
        // An A record after a CNAME; names "fail…" get no A record.
        _server.route(u"/good"_s, [this, reply](const QHttpServerRequest& request) {
            ++requests;
            const QUrlQuery query(request.url());
            if (request.value("Accept") != "application/dns-json" || query.queryItemValue(u"type"_s) != u"A"_s)
                return reply("{}", QHttpServerResponder::StatusCode::BadRequest);
            const QString name = query.queryItemValue(u"name"_s, QUrl::FullyDecoded);
            names << name;
            if (name.startsWith(u"fail"_s))
                return reply(R"({"Status":3,"Answer":[]})");
            const QByteArray address = "10.0.0." + QByteArray::number(qHash(name) % 200 + 1);
            return reply(R"({"Status":0,"Answer":[{"type":5,"data":"edge.example."},{"type":1,"data":")" + address
                + R"("}]})");
        });
        _server.route(u"/text-type"_s, [reply] { return reply(R"({"Answer":[{"type":"1","data":"10.9.9.9"}]})"); });
        _server.route(u"/error"_s, [reply] { return reply(R"({"Answer":[{"type":1,"data":"10.6.6.6"}]})",
                                              QHttpServerResponder::StatusCode::InternalServerError); });
        _server.route(u"/garbage"_s, [reply] { return reply("not json"); });
        _server.route(u"/no-answer"_s, [reply] { return reply(R"({"Status":0})"); });
        _server.route(u"/not-an-address"_s, [reply] { return reply(R"({"Answer":[{"type":1,"data":"evil.example"}]})"); });
        _port = _server.listen(QHostAddress::LocalHost, 0);
        // A resolver that takes the request and never answers.
        _silent.listen(QHostAddress::LocalHost, 0);
    }

    QString url(const QString& path) const { return u"http://127.0.0.1:%1%2"_s.arg(_port).arg(path); }
    QString silent() const { return u"http://127.0.0.1:%1/dns-query"_s.arg(_silent.serverPort()); }
    bool listening() const { return _port != 0 && _silent.isListening(); }

    int requests = 0;
    QStringList names;

private:
    QHttpServer _server;
    QTcpServer _silent;
    quint16 _port = 0;
};

} // namespace

class TestServerHosts : public QObject
{
    Q_OBJECT

    HostResolverOptions options(QStringList resolvers, std::optional<QString> systemAnswer = std::nullopt)
    {
        HostResolverOptions o;
        o.resolvers = std::move(resolvers);
        o.systemLookup = [this, systemAnswer](QString name) -> QCoro::Task<std::optional<QString>> {
            _systemLookups << name;
            co_return systemAnswer;
        };
        return o;
    }

    QStringList _systemLookups;

private Q_SLOTS:
    void init() { _systemLookups.clear(); }

    void cleanServerString_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("host");
        QTest::newRow("plain") << u"  a.example.com "_s << u"a.example.com"_s;
        QTest::newRow("one-line map rest") << u"hk.example.com, port: 443}"_s << u"hk.example.com"_s;
        QTest::newRow("comment") << u"jp.example.com # Tokyo"_s << u"jp.example.com"_s;
        QTest::newRow("comment without space") << u"jp.example.com#Tokyo"_s << u"jp.example.com"_s;
        QTest::newRow("double quotes and comment") << u"\"us.example.com\" # west"_s << u"us.example.com"_s;
        QTest::newRow("single quotes") << u"'sg.example.com', port: 1"_s << u"sg.example.com"_s;
        QTest::newRow("unclosed quote stays") << u"\"open.example.com"_s << u"\"open.example.com"_s;
        QTest::newRow("stop at first character is ignored") << u"#x.example.com"_s << u"#x.example.com"_s;
        QTest::newRow("earliest stop wins") << u"a.com,b #c"_s << u"a.com"_s;
        QTest::newRow("empty") << u"   "_s << QString();
    }
    void cleanServerString()
    {
        QFETCH(QString, value);
        QFETCH(QString, host);
        QCOMPARE(_cleanServerString(value), host);
    }

    void parseDomainsFromYaml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("hosts");
        QTest::newRow("block maps") << u"port: 7890\nproxies:\n  - name: hk\n    type: ss\n    server: hk.example.com\n"
                                       "    port: 443\n  - name: jp\n    server: \"jp.example.com\" # Tokyo\n"_s
                                    << QStringList { u"hk.example.com"_s, u"jp.example.com"_s };
        QTest::newRow("one-line maps")
            << u"proxies:\n  - {name: hk, server: hk.example.com, port: 443}\n  - {name: us, server: us.example.com, port: 1}\n"_s
            << QStringList { u"hk.example.com"_s, u"us.example.com"_s };
        QTest::newRow("JSON-like and assignments")
            << u"Proxy:\n  - {\"name\": \"a\", \"server\": \"a.example.com\", \"port\": 1}\n  - {'server': 'b.example.com'}\n"
               "  server = c.example.com\n"_s
            << QStringList { u"a.example.com"_s, u"b.example.com"_s, u"c.example.com"_s };
        QTest::newRow("literals add nothing")
            << u"proxies:\n  - {server: 1.2.3.4}\n  - {server: 2001:db8::1}\n  - {server: \"::1\"}\n  - {server: ok.example}\n"_s
            << QStringList { u"ok.example"_s };
        QTest::newRow("duplicates once, first place")
            << u"proxies:\n  - {server: b.example}\n  - {server: a.example}\n  - {server: b.example}\n"_s
            << QStringList { u"b.example"_s, u"a.example"_s };
        QTest::newRow("proxy groups do not end the list, rules do")
            << u"proxies:\n  - {server: a.example}\nproxy-groups:\n  - {name: g, server: g.example}\nrules:\n"
               "  - MATCH,g\nproxies:\n  - {server: late.example}\n"_s
            << QStringList { u"a.example"_s, u"g.example"_s };
        QTest::newRow("comments and lists stay inside")
            << u"proxies:\n# note: x\n- {server: a.example}\n\n  - {server: b.example}\n"_s
            << QStringList { u"a.example"_s, u"b.example"_s };
        QTest::newRow("lower-case section") << u"PROXY:\n  - {server: up.example}\n"_s << QStringList { u"up.example"_s };
        QTest::newRow("servers before the list are not read")
            << u"dns:\n  server: dns.example\nproxies:\n"_s << QStringList {};
        QTest::newRow("no list") << u"mixed-port: 7890\n"_s << QStringList {};
    }
    void parseDomainsFromYaml()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, hosts);
        QCOMPARE(_parseDomainsFromYaml(text), hosts);
    }

    void extraction()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"1.yaml"_s);
        int coreCalls = 0;
        const std::function<QCoro::Task<QStringList>()> coreRoute = [&coreCalls]() -> QCoro::Task<QStringList> {
            ++coreCalls;
            co_return QStringList { u"core.example"_s };
        };
        // Missing, empty and name-less files fall back to the core.
        QCOMPARE(awaitTask(_extractServerDomainsFromProfile(path, coreRoute)), QStringList { u"core.example"_s });
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("  \n");
        file.close();
        QCOMPARE(awaitTask(_extractServerDomainsFromProfile(path, coreRoute)), QStringList { u"core.example"_s });
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("proxies:\n  - {server: file.example}\n");
        file.close();
        QCOMPARE(awaitTask(_extractServerDomainsFromProfile(path, coreRoute)), QStringList { u"file.example"_s });
        QCOMPARE(coreCalls, 2);

        // The core's parsed configuration.
        const json::Json config = json::parse(QByteArray(R"({"proxies":[{"server":"a.example"},{"server":"1.1.1.1"},
            {"server":" b.example "},{"server":""},{"server":7},"text",{"name":"x"},{"server":"a.example"}]})"));
        QCOMPARE(serverDomainsFromCoreConfig(config), (QStringList { u"a.example"_s, u"b.example"_s }));
        QCOMPARE(serverDomainsFromCoreConfig(json::parse(QByteArray(R"({"proxies":{"server":"a"}})"))), QStringList {});
        QList<qint64> asked;
        const CoreConfigSource source = [&asked, config](qint64 id) -> QCoro::Task<json::Json> {
            asked << id;
            if (id == 9)
                throw KarvoError(u"core failed"_s);
            co_return config;
        };
        QCOMPARE(awaitTask(_extractDomainsFromGoCore(std::nullopt, source)), QStringList {});
        QCOMPARE(awaitTask(_extractDomainsFromGoCore(9, source)), QStringList {});
        QCOMPARE(awaitTask(_extractDomainsFromGoCore(4, source)), (QStringList { u"a.example"_s, u"b.example"_s }));
        QCOMPARE(asked, (QList<qint64> { 9, 4 }));
    }

    void firstAnswerWinsAndCancelsTheRest()
    {
        FakeResolvers resolvers;
        QVERIFY(resolvers.listening());
        QNetworkAccessManager network;
        // Which resolver each ended request went to, and how it ended.
        QList<std::pair<QUrl, QNetworkReply::NetworkError>> finished;
        connect(&network, &QNetworkAccessManager::finished, this,
            [&finished](QNetworkReply* reply) { finished.append({ reply->request().url(), reply->error() }); });
        HostResolverOptions o = options({ resolvers.silent(), resolvers.url(u"/error"_s), resolvers.url(u"/garbage"_s),
            resolvers.url(u"/good"_s), resolvers.silent() });
        o.network = &network;
        // Long enough that only a cancellation can end the silent requests during the test.
        o.timeout = std::chrono::minutes(5);
        ServerHostResolver resolver(o);
        const std::optional<QString> address = awaitTask(resolver._queryDomainIP(u"hk.example.com"_s));
        QVERIFY(address);
        QVERIFY(address->startsWith(u"10.0.0."_s));
        QCOMPARE(resolvers.names, QStringList { u"hk.example.com"_s });
        QVERIFY(_systemLookups.isEmpty());
        // The requests still waiting on the silent resolver are dropped at once. The failing
        // resolvers may answer before or after the good one, so they may be dropped too.
        QTRY_COMPARE(finished.size(), 5);
        const QUrl silent(resolvers.silent());
        for (const auto& [url, error] : finished) {
            if (url.port() == silent.port())
                QCOMPARE(error, QNetworkReply::OperationCanceledError);
            else if (url.path() == u"/good"_s)
                QCOMPARE(error, QNetworkReply::NoError);
        }
    }

    void answersThatDoNotCount_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<std::optional<QString>>("system");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("type as text counts") << QStringList { u"/text-type"_s, u"/error"_s } << std::optional<QString>()
                                             << std::optional<QString>(u"10.9.9.9"_s);
        QTest::newRow("all fail, system answers")
            << QStringList { u"/error"_s, u"/garbage"_s, u"/no-answer"_s, u"/not-an-address"_s, u"/good"_s }
            << std::optional<QString>(u"192.0.2.7"_s) << std::optional<QString>(u"192.0.2.7"_s);
        QTest::newRow("all fail, system too") << QStringList { u"/error"_s, u"/no-answer"_s }
                                              << std::optional<QString>() << std::optional<QString>();
    }
    void answersThatDoNotCount()
    {
        QFETCH(QStringList, paths);
        QFETCH(std::optional<QString>, system);
        QFETCH(std::optional<QString>, expected);
        FakeResolvers resolvers;
        QStringList urls;
        for (const QString& path : paths)
            urls << resolvers.url(path);
        ServerHostResolver resolver(options(urls, system));
        // "/good" gives no A record for names starting with "fail".
        QCOMPARE(awaitTask(resolver._queryDomainIP(u"fail.example"_s)), expected);
        QCOMPARE(_systemLookups.size(), expected == u"10.9.9.9"_s ? 0 : 1);
    }

    void blankNameAsksNobody()
    {
        FakeResolvers resolvers;
        ServerHostResolver resolver(options({ resolvers.url(u"/good"_s) }, u"10.0.0.1"_s));
        QCOMPARE(awaitTask(resolver._queryDomainIP(u"  "_s)), std::optional<QString>());
        QCOMPARE(resolvers.requests, 0);
        QVERIFY(_systemLookups.isEmpty());
    }

    void hostsInBatches()
    {
        FakeResolvers resolvers;
        HostResolverOptions o = options({ resolvers.url(u"/good"_s) });
        ServerHostResolver resolver(o);
        QCOMPARE(resolver.options().batchSize, 15);
        QStringList names;
        for (int i = 0; i < 16; ++i)
            names << (i == 3 ? u"fail.example"_s : u"n%1.example"_s.arg(i));
        const HostsTable table = awaitTask(resolver._buildHostsFromDomains(names));
        QCOMPARE(table.size(), 15);
        QStringList resolvedNames;
        for (const auto& [name, address] : table) {
            resolvedNames << name;
            QVERIFY(address.startsWith(u"10.0.0."_s));
        }
        names.removeAt(3);
        QCOMPARE(resolvedNames, names);
        QCOMPARE(resolvers.requests, 16);
        QCOMPARE(_systemLookups, QStringList { u"fail.example"_s });
        QVERIFY(awaitTask(resolver._buildHostsFromDomains({})).isEmpty());
    }

    void systemResolver()
    {
        // Loopback names resolve from the hosts file, without a network.
        const std::optional<QString> address = awaitTask(systemLookupHost(u"localhost"_s, std::chrono::seconds(1)));
        QVERIFY(address);
        QVERIFY(QHostAddress(*address).isLoopback());
    }
};

KARVO_TEST_MAIN(TestServerHosts)
#include "tst_server_hosts.moc"
