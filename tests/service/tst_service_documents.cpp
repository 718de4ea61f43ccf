#include <QTest>

#include "common/json.h"
#include "common/print.h"
#include "controller/controller_hooks.h"
#include "platform/request.h"
#include "service/config_service.h"
#include "service/service_settings.h"
#include "service_test_rig.h"
#include "test_main.h"

using namespace Qt::StringLiterals;
using namespace karvo;
using json::Json;
using karvo::test::ServiceRig;

namespace {

struct DocumentsRig : ServiceRig
{
    std::unique_ptr<ConfigService> config;
    QString kind = u"arm"_s;

    DocumentsRig()
    {
        setServiceSettings(ServiceSettings::forBase(demo.baseUrl()));
        config = std::make_unique<ConfigService>(*api);
        api->setArchitectureProbe([this]() -> QCoro::Task<QString> { co_return kind; });
    }

    // Selects a configuration whose update address is `updateUrl`.
    void useUpdateUrl(const QString& updateUrl)
    {
        demo.fixture(u"remote_config"_s)["UpdateUrl"] = json::str(updateUrl);
        run(config->fetchConfig());
    }
};

} // namespace

class TestServiceDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manifestPicksTheEntryOfThisMachine_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("downloadUrl");
        const QByteArray full = "{\"version\":\"2.0.0\",\"body\":\"top\",\"download_url\":\"https://x.example/top\","
                                "\"platforms\":{\"macos\":{\"version\":\"2.1.0\",\"body\":\"mac\",\"download_url\":"
                                "\"https://x.example/arm\","
                                "\"download_url_amd\":\"https://x.example/amd\"}}}";
        QTest::newRow("arm") << full << u"arm"_s << u"2.1.0"_s << u"mac"_s << u"https://x.example/arm"_s;
        QTest::newRow("amd") << full << u"amd"_s << u"2.1.0"_s << u"mac"_s << u"https://x.example/amd"_s;
        QTest::newRow("Base64 in blanks")
            << "  " + full.toBase64() + "  " << u"amd"_s << u"2.1.0"_s << u"mac"_s << u"https://x.example/amd"_s;
        QTest::newRow("amd without its own address")
            << "{\"download_url\":\"https://x.example/top\",\"platforms\":{\"macos\":{\"download_url\":\"https://x.example/arm\"}}}"_ba
            << u"amd"_s << u"1.0.0"_s << u"New version released"_s << u"https://x.example/top"_s;
        QTest::newRow("no platforms, no address")
            << R"({"version":3})"_ba << u"arm"_s << u"3"_s << u"New version released"_s << QString();
        QTest::newRow("not a web address") << "{\"download_url\":\"file:///tmp/x.dmg\"}"_ba << u"arm"_s << u"1.0.0"_s
                                           << u"New version released"_s << QString();
    }

    void manifestPicksTheEntryOfThisMachine()
    {
        QFETCH(QByteArray, manifest);
        DocumentsRig rig;
        QFETCH(QString, kind);
        rig.kind = kind;
        rig.useUpdateUrl(rig.demo.baseUrl() + u"/sup.json"_s);
        rig.demo.addRule(standin::Rule { "GET", u"/sup.json"_s, 200, manifest, "text/plain" });
        const std::optional<UpdateInfo> info = rig.run(rig.api->checkAppUpdate());
        QVERIFY(info.has_value());
        QTEST(info->version, "version");
        QTEST(info->body, "body");
        QTEST(info->downloadUrl.value_or(QString()), "downloadUrl");
    }

    void manifestInATxtRecordSurvivesOneFailingResolver()
    {
        DocumentsRig rig;
        rig.useUpdateUrl(u"update.karvo.demo"_s);
        // Resolvers on another origin than the service host.
        ServiceSettings settings = serviceSettings();
        settings.aliDnsUrl.replace(u"127.0.0.1"_s, u"localhost"_s);
        settings.cloudflareDnsUrl.replace(u"127.0.0.1"_s, u"localhost"_s);
        setServiceSettings(settings);
        rig.demo.addRule(standin::Rule { "GET", u"/resolve"_s, 200, R"({"Status":3})"_ba });
        rig.demo.setOffersUpdate(true);
        rig.run(rig.signIn());
        const std::optional<UpdateInfo> info = rig.run(rig.api->checkAppUpdate());
        QVERIFY(info.has_value());
        QCOMPARE(info->version, u"9.9.1"_s);
        for (const QString& resolver : { u"/resolve"_s, u"/dns-query"_s }) {
            const auto asked = rig.demo.requestsTo(resolver);
            QCOMPARE(asked.value(0).queryValue(u"name"_s), u"update.karvo.demo"_s);
            QCOMPARE(asked.value(0).header("accept"), "application/dns-json"_ba);
            // The token is for the service host only.
            QVERIFY(asked.value(0).header("Authorization").isNull());
        }
    }

    void anEmptyUpdateAddressIsAFailedCheck()
    {
        DocumentsRig rig;
        rig.useUpdateUrl(QString());
        // Not "up to date": the check could not be made.
        QVERIFY_THROWS_EXCEPTION(KarvoError, rig.run(rig.api->checkAppUpdate()));
        QVERIFY(rig.demo.requestsTo(u"/sup.json"_s).isEmpty());
    }

    void aManifestForOtherPlatformsOffersNoUpdate()
    {
        DocumentsRig rig;
        rig.useUpdateUrl(rig.demo.baseUrl() + u"/sup.json"_s);
        rig.demo.addRule(standin::Rule { "GET", u"/sup.json"_s, 200,
            R"({"version":"9.0.0","platforms":{"windows":{"version":"9.0.0"}}})"_ba, "text/plain" });
        QCOMPARE(rig.run(rig.api->checkAppUpdate()), std::nullopt);
    }

    // The update check as start-up plugs it in: this machine's entry of the manifest, weighed
    // against the running version.
    void theUpdateCheckWeighsTheManifestAgainstThisVersion()
    {
        DocumentsRig rig;
        rig.kind = u"amd"_s;
        rig.useUpdateUrl(rig.demo.baseUrl() + u"/sup.json"_s);
        rig.demo.addRule(standin::Rule { "GET", u"/sup.json"_s, 200,
            R"({"body":"notes","platforms":{"macos":{"version":"v2.0.0","download_url_amd":"https://x.example/amd"}}})"_ba,
            "text/plain" });
        request().setAppVersionProvider([] { return u"1.0.0"_s; });
        const std::optional<QVariantMap> information = rig.run(checkServiceForUpdate(*rig.api));
        QVERIFY(information.has_value());
        QCOMPARE(information->value(u"version"_s), u"v2.0.0"_s);
        QCOMPARE(information->value(u"body"_s), u"notes"_s);
        QCOMPARE(information->value(u"download_url"_s), u"https://x.example/amd"_s);
        // This version is the newest: nothing to offer.
        request().setAppVersionProvider([] { return u"2.0.0"_s; });
        QCOMPARE(rig.run(checkServiceForUpdate(*rig.api)), std::nullopt);
        request().setAppVersionProvider([] { return QStringLiteral(KARVO_VERSION); });
    }

    void aFailedManifestIsAFailedUpdateCheck()
    {
        DocumentsRig rig;
        rig.useUpdateUrl(QString());
        QVERIFY_THROWS_EXCEPTION(KarvoError, rig.run(checkServiceForUpdate(*rig.api)));
    }

    void linkDocumentFromAnAddressOrARecord()
    {
        DocumentsRig rig;
        const std::optional<MoreLinkConfig> fromAddress
            = rig.run(rig.api->fetchMoreLinkConfig(rig.demo.baseUrl() + u"/more.json"_s));
        QVERIFY(fromAddress.has_value());
        QCOMPARE(fromAddress->groups.size(), 2);
        QCOMPARE(fromAddress->groups[0].list[1].needConnected, false);
        QCOMPARE(fromAddress->groups[1].list[0].needConnected, true);

        // Both resolvers answer late: the first answer ends the race, and each must have been asked by then.
        for (const QString& resolver : { u"/resolve"_s, u"/dns-query"_s })
            rig.demo.addRule(standin::Rule { "GET", resolver, 200, std::nullopt, "application/json", 300 });
        const std::optional<MoreLinkConfig> fromRecord = rig.run(rig.api->fetchMoreLinkConfig(u"more.karvo.demo"_s));
        QVERIFY(fromRecord.has_value());
        QCOMPARE(fromRecord->groups[0].name, fromAddress->groups[0].name);
        // Only the Cloudflare kind of resolver is asked with the accept header.
        QVERIFY(rig.demo.requestsTo(u"/resolve"_s).value(0).header("accept").isNull());
        QCOMPARE(rig.demo.requestsTo(u"/dns-query"_s).value(0).header("accept"), "application/dns-json"_ba);
    }

    void unreadableLinkDocumentsAreNoneAndLogged()
    {
        DocumentsRig rig;
        QStringList lines;
        commonPrint().setAppLogSink([&](const QString& line, LogLevel) { lines.append(line); });
        rig.demo.addRule(standin::Rule { "GET", u"/more.json"_s, 404, "{}"_ba });
        QCOMPARE(rig.run(rig.api->fetchMoreLinkConfig(rig.demo.baseUrl() + u"/more.json"_s)), std::nullopt);
        commonPrint().setAppLogSink({});
        QVERIFY(std::any_of(lines.begin(), lines.end(),
            [](const QString& line) { return line.contains(u"获取更多链接配置失败: "_s); }));

        const qsizetype before = rig.demo.requests().size();
        QCOMPARE(rig.run(rig.api->fetchMoreLinkConfig(QString())), std::nullopt);
        QCOMPARE(rig.demo.requests().size(), before);

        rig.demo.addRule(standin::Rule { "GET", u"/more.json"_s, 200,
            "{\"groups\":[{\"name\":\"g\",\"list\":[{\"text\":\"t\",\"link\":\"https://a\"}]}]}"_ba });
        QCOMPARE(rig.run(rig.api->fetchMoreLinkConfig(rig.demo.baseUrl() + u"/more.json"_s)), std::nullopt);
    }

    void linkRecordsReadStrictly()
    {
        QCOMPARE(MoreLinkConfig::fromJson(json::parse(QByteArray(R"({"groups":[]})"))).groups.size(), 0);
        QVERIFY_THROWS_EXCEPTION(ReadError, MoreLinkConfig::fromJson(json::parse(QByteArray("{}"))));
        const MoreLink link
            = MoreLink::fromJson(json::parse(QByteArray(R"({"text":"t","icon":"i","link":"javascript:x"})")));
        QCOMPARE(link.link, QString());
    }
};

KARVO_TEST_MAIN(TestServiceDocuments)
#include "tst_service_documents.moc"
