#include <QScopeGuard>
#include <QTest>

#include "common/json.h"
#include "common/print.h"
#include "l10n/app_localizations.h"
#include "service/config_service.h"
#include "service/dns_over_https.h"
#include "service/service_settings.h"
#include "service_test_rig.h"
#include "test_main.h"

using namespace Qt::StringLiterals;
using namespace karvo;
using json::Json;
using karvo::test::ServiceRig;

namespace {

// The demo service as every discovery source, and a discovery client of its own.
struct DiscoveryRig : ServiceRig
{
    std::unique_ptr<ConfigService> config;

    DiscoveryRig()
    {
        setServiceSettings(ServiceSettings::forBase(demo.baseUrl()));
        setSelectedServiceBaseUrl(std::nullopt);
        api->updateBaseUrl();
        config = std::make_unique<ConfigService>(*api);
    }

    void setHosts(const QStringList& hosts)
    {
        Json list = Json::array();
        for (const QString& host : hosts)
            list.push_back(json::str(host));
        demo.fixture(u"remote_config"_s)["hosts"] = list;
    }

    Json document(const char* authentication, const QStringList& hosts)
    {
        Json copy = demo.fixture(u"remote_config"_s);
        copy["Authentication"] = authentication;
        copy["hosts"] = Json::array();
        for (const QString& host : hosts)
            copy["hosts"].push_back(json::str(host));
        return copy;
    }
};

QByteArray bytes(const Json& value)
{
    return QByteArray::fromStdString(value.dump());
}

} // namespace

class TestDiscovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothSourcesUpSelectsTheLiveHost()
    {
        DiscoveryRig rig;
        QVERIFY(rig.run(rig.config->checkAvailability()));
        QCOMPARE(rig.config->lastError(), std::nullopt);
        QCOMPARE(selectedServiceBaseUrl(), rig.demo.apiBaseUrl());
        QCOMPARE(rig.api->baseUrl(), rig.demo.apiBaseUrl());
        QCOMPARE(ConfigService::remoteConfig()->hosts.size(), 2);

        // The host found by the fetch is used once; the next search probes again.
        const auto probes = rig.demo.requestsTo(u"/api/v1/guest/comm/config"_s).size();
        QCOMPARE(rig.run(rig.config->findAvailableHost()), rig.demo.apiBaseUrl());
        QVERIFY(rig.demo.requestsTo(u"/api/v1/guest/comm/config"_s).size() > probes);
    }

    void storageDownReadsTheDnsRecordThroughBothResolvers()
    {
        DiscoveryRig rig;
        rig.demo.addRule(standin::Rule { "GET", u"/s.json"_s, 503, "down"_ba, "text/plain" });
        QVERIFY(rig.run(rig.config->checkAvailability()));
        QCOMPARE(selectedServiceBaseUrl(), rig.demo.apiBaseUrl());
        for (const QString& resolver : { u"/resolve"_s, u"/dns-query"_s }) {
            const auto asked = rig.demo.requestsTo(resolver);
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked[0].rawQuery, "name=karvo.demo&type=TXT"_ba);
            QCOMPARE(asked[0].header("accept"), "application/dns-json"_ba);
            QVERIFY(asked[0].header("Authorization").isNull());
        }
    }

    void aLaterDocumentWithALiveHostBeatsAnEarlyOneWithout()
    {
        DiscoveryRig rig;
        rig.demo.addRule(
            standin::Rule { "GET", u"/s.json"_s, 200, bytes(rig.document("storage", { u"http://127.0.0.1:9"_s })) });
        rig.demo.fixture(u"remote_config"_s)["Authentication"] = "dns";
        rig.demo.addRule(standin::Rule { "GET", u"/resolve"_s, 200, std::nullopt, "application/json", 300 });
        QVERIFY(rig.run(rig.config->checkAvailability()));
        QCOMPARE(ConfigService::remoteConfig()->authentication, u"dns"_s);
    }

    void allSourcesDownIsAConfigurationError()
    {
        DiscoveryRig rig;
        rig.run(rig.config->checkAvailability()); // a selection that must survive
        rig.demo.addRule(standin::Rule { "GET", u"/s.json"_s, 404, "{}"_ba });
        rig.demo.addRule(standin::Rule { "GET", u"/resolve"_s, 200, R"({"Status":3})"_ba });
        rig.demo.addRule(standin::Rule { "GET", u"/dns-query"_s, 500, "{}"_ba });
        QVERIFY(!rig.run(rig.config->checkAvailability()));
        QCOMPARE(rig.config->lastError(), u"CONFIG_ERROR"_s);
        QVERIFY(ConfigService::remoteConfig().has_value());
        try {
            rig.run(rig.config->fetchConfig());
            QFAIL("the fetch succeeded");
        } catch (const KarvoError& error) {
            QCOMPARE(error.message(), l10n().allConfigSourcesFailed());
        }
    }

    // Every discovery probes every host; one that stays down is logged once, when it goes down.
    void aHostThatStaysDownIsLoggedOnce()
    {
        DiscoveryRig rig;
        rig.setHosts({ u"http://127.0.0.1:9"_s, rig.demo.baseUrl() });
        QStringList lines;
        commonPrint().setAppLogSink([&lines](const QString& line, LogLevel) { lines.append(line); });
        const auto detach = qScopeGuard([] { commonPrint().setAppLogSink({}); });
        for (int i = 0; i < 3; ++i)
            QVERIFY(rig.run(rig.config->checkAvailability()));
        QTRY_COMPARE(lines.filter(u"service host check failed"_s).size(), 1);
        QVERIFY(rig.run(rig.config->checkAvailability()));
        QCOMPARE(lines.filter(u"service host check failed"_s).size(), 1);
    }

    void documentsWithoutLiveHostsAreAHostError()
    {
        DiscoveryRig rig;
        rig.setHosts({});
        QVERIFY(!rig.run(rig.config->checkAvailability()));
        QCOMPARE(rig.config->lastError(), u"API_HOST_ERROR"_s);
        QVERIFY(ConfigService::remoteConfig()->hosts.isEmpty());

        rig.setHosts({ u"http://127.0.0.1:9"_s });
        QVERIFY(!rig.run(rig.config->checkAvailability()));
        QCOMPARE(rig.config->lastError(), u"API_HOST_ERROR"_s);
    }

    void hostsBecomeBaseAddresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("selected");
        QTest::newRow("bare") << u"{base}"_s << u"{base}/api/v1"_s;
        QTest::newRow("trailing slash") << u"{base}/"_s << u"{base}/api/v1"_s;
        QTest::newRow("with a path") << u"{base}/api/v1"_s << u"{base}/api/v1"_s;
        QTest::newRow("two slashes") << u"{base}//"_s << QString();
        QTest::newRow("no scheme") << u"{host}"_s << QString();
    }

    void hostsBecomeBaseAddresses()
    {
        QFETCH(QString, host);
        QFETCH(QString, selected);
        DiscoveryRig rig;
        const auto fill = [&](QString text) {
            return text.replace(u"{base}"_s, rig.demo.baseUrl()).replace(u"{host}"_s, rig.demo.baseUrl().mid(7));
        };
        rig.setHosts({ fill(host) });
        const bool found = rig.run(rig.config->checkAvailability());
        QCOMPARE(found, !selected.isEmpty());
        if (found)
            QCOMPARE(selectedServiceBaseUrl(), fill(selected));
    }

    void aProbeCountsOnlyStatus200()
    {
        DiscoveryRig rig;
        rig.demo.addRule(standin::Rule { "GET", u"/api/v1/guest/comm/config"_s, 204, ""_ba });
        QVERIFY(!rig.run(rig.config->checkAvailability()));
        QCOMPARE(rig.config->lastError(), u"API_HOST_ERROR"_s);
    }

    void txtRecordsAreJoinedInAnswerOrder()
    {
        const Json reply = json::parse(QByteArray("{\"Status\":0,\"Answer\":["
                                                  "{\"type\":5,\"data\":\"alias.example.\"},"
                                                  "{\"type\":16,\"data\":\"\\\"ab\\\" \\\"cd\\\"\"},"
                                                  "{\"type\":16,\"data\":\"\\\"e f\\\"\"}]}"));
        QCOMPARE(service::joinedTxtRecords(reply), u"abcdef"_s);
        QCOMPARE(service::joinedTxtRecords(json::parse(QByteArray(R"({"Answer":[{"type":16,"data":1}]})"))), QString());
        QCOMPARE(service::joinedTxtRecords(json::parse(QByteArray(R"({"Answer":"x"})"))), QString());
    }

    void documentsDecodeFromJsonOrBase64_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("reads");
        const QByteArray object = R"({"a":1})";
        QTest::newRow("plain JSON") << object << true;
        QTest::newRow("Base64") << object.toBase64() << true;
        QTest::newRow("Base64 in white space") << " \n" + object.toBase64() + "\r\n " << true;
        QTest::newRow("Base64 of a list") << "[1,2]"_ba.toBase64() << false;
        QTest::newRow("Base64 of text") << "hello"_ba.toBase64() << false;
        QTest::newRow("neither") << "not a document"_ba << false;
        QTest::newRow("JSON list") << "[1]"_ba << false;
    }

    void documentsDecodeFromJsonOrBase64()
    {
        QFETCH(QByteArray, text);
        const std::optional<Json> document = service::decodeDocument(Json(text.toStdString()));
        QTEST(document.has_value(), "reads");
        if (document)
            QVERIFY((*document)["a"] == Json(1));
    }

    void remoteConfigReadsFlagsAndRefusesMissingKeys_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<qint64>("notice");
        QTest::addColumn<qint64>("knowledgeCenter");
        QTest::newRow("defaults") << R"({"notice":null,"KnowledgeCenter":null})"_ba << true << qint64(0) << qint64(1);
        QTest::newRow("notice text") << R"({"notice":"1"})"_ba << true << qint64(1) << qint64(1);
        QTest::newRow("notice fraction") << R"({"notice":1.0})"_ba << true << qint64(0) << qint64(1);
        QTest::newRow("notice true") << R"({"notice":true,"KnowledgeCenter":0})"_ba << true << qint64(1) << qint64(0);
        QTest::newRow("no carousel") << R"({"Carousel":null})"_ba << false << qint64(0) << qint64(0);
        QTest::newRow("host not text") << R"({"hosts":["a",1]})"_ba << false << qint64(0) << qint64(0);
        QTest::newRow("no crisp") << R"({"crisp":null})"_ba << false << qint64(0) << qint64(0);
    }

    void remoteConfigReadsFlagsAndRefusesMissingKeys()
    {
        QFETCH(QByteArray, change);
        Json document = json::parse(
            QByteArray("{\"Authentication\":\"a\",\"host_source\":\"https://a.example\","
                       "\"Customer\":\"https://t.example/"
                       "g\",\"crisp\":\"\",\"InviteLink\":\"\",\"UpdateUrl\":\"\",\"hosts\":[],\"Carousel\":[]}"));
        document.merge_patch(json::parse(change));
        for (auto it = document.begin(); it != document.end();)
            it = it->is_null() ? document.erase(it) : std::next(it);
        try {
            const RemoteConfig config = RemoteConfig::fromJson(document);
            QTEST(true, "reads");
            QTEST(config.notice, "notice");
            QTEST(config.knowledgeCenter, "knowledgeCenter");
        } catch (const ReadError&) {
            QTEST(false, "reads");
        }
    }

    void linksFromOutsideOpenOnlyOverTheWeb()
    {
        Json document = json::parse(QByteArray(
            R"doc({"Authentication":"a","host_source":"javascript:alert(1)",)doc"
            "\"Customer\":\"file:///etc/passwd\",\"crisp\":\"\",\"InviteLink\":\"\",\"UpdateUrl\":\"\",\"hosts\":[],"
            "\"Carousel\":[{\"Carouselimages\":\"x\",\"Carouseladdress\":\"https://ok.example/a\"}]}"));
        const RemoteConfig config = RemoteConfig::fromJson(document);
        QCOMPARE(config.hostSource, QString());
        QCOMPARE(config.customer, QString());
        QCOMPARE(config.carousel.value(0).carouseladdress, u"https://ok.example/a"_s);
    }
};

KARVO_TEST_MAIN(TestDiscovery)
#include "tst_discovery.moc"
