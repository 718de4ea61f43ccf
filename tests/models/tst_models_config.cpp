#include <functional>

#include <QFile>
#include <QSizeF>
#include <QTest>

#include "common/json.h"
#include "common/yaml_reader.h"
#include "models/clash_config.h"
#include "models/config.h"
#include "models/rule.h"
#include "test_main.h"

using namespace Qt::StringLiterals;
using karvo::json::Json;

Q_DECLARE_METATYPE(karvo::ParsedRule)
Q_DECLARE_METATYPE(QList<karvo::DashboardWidget>)

namespace {

Json fixture(const QString& name)
{
    QFile file(QStringLiteral(MODELS_CONFIG_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return karvo::json::parse(file.readAll());
}

template <typename T> Json readAndWrite(const Json& j)
{
    return karvo::json::toJson(karvo::json::fromJson<T>(j));
}

// Reads `j` as the named type and gives the written form of what was read.
Json readAs(const QString& type, const Json& j)
{
    if (type == u"ClashConfig")
        return readAndWrite<karvo::ClashConfig>(j);
    if (type == u"Config")
        return karvo::json::toJson(karvo::Config::realFromJson(j));
    if (type == u"Rule")
        return readAndWrite<karvo::Rule>(j);
    if (type == u"ProxyGroup")
        return readAndWrite<karvo::ProxyGroup>(j);
    qFatal("unknown type %s", qPrintable(type));
}

QString dumped(const Json& j)
{
    return QString::fromUtf8(karvo::json::dump(j));
}

template <typename T> bool defaultRoundTrips()
{
    const T value {};
    return karvo::json::fromJson<T>(karvo::json::toJson(value)) == value;
}

karvo::ParsedRule parsed(karvo::RuleAction action, std::optional<QString> content, std::optional<QString> target,
    std::optional<QString> provider = std::nullopt, std::optional<QString> subRule = std::nullopt,
    bool noResolve = false, bool src = false)
{
    return karvo::ParsedRule { action, std::move(content), std::move(target), std::move(provider), std::move(subRule),
        noResolve, src };
}

} // namespace

class TestModelsConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- reading and writing -------------------------------------------------------

    void fixturesRoundTrip_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("core configuration") << u"ClashConfig"_s << u"clash_config.json"_s;
        QTest::newRow("settings document") << u"Config"_s << u"config.json"_s;
    }

    // A fixture with every key set away from its default is read and written back unchanged,
    // key order included, and the written form reads back to an equal value.
    void fixturesRoundTrip()
    {
        QFETCH(QString, type);
        QFETCH(QString, file);
        const Json original = fixture(file);
        const Json written = readAs(type, original);
        QVERIFY2(written == original, qPrintable(dumped(written)));
        QVERIFY(readAs(type, written) == written);
    }

    void fixtureValuesDifferFromDefaults()
    {
        const auto clash = karvo::json::fromJson<karvo::ClashConfig>(fixture(u"clash_config.json"_s));
        QVERIFY(clash.tun != karvo::Tun {});
        QVERIFY(clash.dns != karvo::Dns {});
        QVERIFY(clash.dns.fallbackFilter != karvo::FallbackFilter {});
        QVERIFY(clash.geoXUrl != karvo::GeoXUrl {});
        QCOMPARE(clash.proxyGroups.size(), 2);
        QCOMPARE(clash.proxyGroups[0].type, karvo::GroupType::URLTest);
        QCOMPARE(clash.proxyGroups[0].excludeFilter, u"expired"_s);
        QVERIFY(clash.proxyGroups[0].expectedStatus == Json("200/204"));
        QCOMPARE(clash.hosts.first().first, u"router.lan"_s); // document order kept

        const auto config = karvo::Config::realFromJson(fixture(u"config.json"_s));
        QCOMPARE(config.currentProfileId, 1700000000000);
        QCOMPARE(config.themeProps.primaryColor, 4284960912);
        QCOMPARE(config.themeProps.textScale.scale, 1.25);
        QCOMPARE(config.windowProps.width, 1000.5);
        QCOMPARE(config.appSettingProps.dashboardWidgets,
            (QList { karvo::DashboardWidget::tunButton, karvo::DashboardWidget::intranetIp }));
        QVERIFY(config.davProps.has_value());
        QCOMPARE(config.davProps->fileName, u"karvo.zip"_s);
        QCOMPARE(config.vpnProps.accessControlProps.sort, karvo::AccessSortType::time);
        QCOMPARE(config.patchClashConfig.mode, karvo::Mode::direct);
    }

    void rulesRoundTrip()
    {
        const Json original = fixture(u"rules.json"_s);
        const auto rules = karvo::json::fromJson<QList<karvo::Rule>>(original);
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules[0].id, 29382012379746304); // 64-bit ids stay exact
        QCOMPARE(rules[0].order, u"a0"_s);
        QVERIFY(!rules[1].order);
        QVERIFY2(karvo::json::toJson(rules) == original, qPrintable(dumped(karvo::json::toJson(rules))));
    }

    void defaultsRoundTrip()
    {
        QVERIFY(defaultRoundTrips<karvo::Tun>());
        QVERIFY(defaultRoundTrips<karvo::Dns>());
        QVERIFY(defaultRoundTrips<karvo::FallbackFilter>());
        QVERIFY(defaultRoundTrips<karvo::GeoXUrl>());
        QVERIFY(defaultRoundTrips<karvo::ClashConfig>());
        QVERIFY(defaultRoundTrips<karvo::Rule>());
        QVERIFY(defaultRoundTrips<karvo::AppSettingProps>());
        QVERIFY(defaultRoundTrips<karvo::NetworkProps>());
        QVERIFY(defaultRoundTrips<karvo::AccessControlProps>());
        QVERIFY(defaultRoundTrips<karvo::VpnProps>());
        QVERIFY(defaultRoundTrips<karvo::TextScale>());
        QVERIFY(defaultRoundTrips<karvo::ThemeProps>());
        QVERIFY(defaultRoundTrips<karvo::ProxiesStyleProps>());
        QVERIFY(defaultRoundTrips<karvo::WindowProps>());
        QVERIFY(defaultRoundTrips<karvo::Config>());
        karvo::ProxyGroup group;
        group.name = u"g"_s;
        QVERIFY(karvo::json::fromJson<karvo::ProxyGroup>(karvo::json::toJson(group)) == group);
    }

    void clashConfigDefaults()
    {
        const auto config = karvo::json::fromJson<karvo::ClashConfig>(Json::object());
        QVERIFY(config == karvo::ClashConfig {});
        QCOMPARE(config.mixedPort, 7892);
        QCOMPARE(config.socksPort + config.port + config.redirPort + config.tproxyPort, 0);
        QCOMPARE(config.mode, karvo::Mode::rule);
        QCOMPARE(config.logLevel, karvo::LogLevel::error);
        QCOMPARE(config.keepAliveInterval, 30);
        QCOMPARE(config.externalController, karvo::ExternalControllerStatus::close);
        QVERIFY(!config.globalUa);

        const Json written = karvo::json::toJson(config);
        QStringList keys;
        for (const auto& [key, value] : written.items())
            keys << karvo::json::qstr(key);
        QCOMPARE(keys.join(u' '),
            u"mixed-port socks-port port redir-port tproxy-port mode allow-lan log-level ipv6 find-process-mode "
            "keep-alive-interval unified-delay tcp-concurrent tun dns geox-url geodata-loader proxy-groups rule "
            "global-ua external-controller hosts"_s);
        QVERIFY(written.at("global-ua").is_null());
        QVERIFY(written.at("external-controller") == Json(""));
        QVERIFY(written.at("dns").at("enhanced-mode") == Json("fake-ip"));
        QCOMPARE(written.at("dns").at("nameserver-policy").size(), 3u);
        QVERIFY(written.at("dns").at("nameserver-policy").at("geosite:cn") == written.at("dns").at("nameserver").at(0));
        QVERIFY(written.at("dns").at("proxy-server-nameserver").at(0) == written.at("dns").at("nameserver").at(0));
    }

    void configDefaults_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("not an object") << QByteArray("[1,2]");
    }

    void configDefaults()
    {
        QFETCH(QByteArray, document);
        const auto config = karvo::Config::realFromJson(karvo::json::parse(document));
        QVERIFY(config == karvo::Config {});
        QVERIFY(!config.currentProfileId);
        QVERIFY(!config.davProps);
        QCOMPARE(config.themeProps.primaryColor, 0xFF1976D2);
        QCOMPARE(config.appSettingProps.dashboardWidgets, karvo::defaultDashboardWidgets());
        QCOMPARE(config.networkProps.bypassDomain.size(), 17);

        const Json written = karvo::json::toJson(config);
        QCOMPARE(written.size(), 10u);
        QVERIFY(written.at("currentProfileId").is_null());
        QVERIFY(written.at("davProps").is_null());
        QCOMPARE(written.begin().key(), "currentProfileId");
    }

    // Values that read without failing although they are not in their plain written form.
    void tolerantReads_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray defaultTun = karvo::json::dump(karvo::json::toJson(karvo::Tun {}));
        const QByteArray defaultDns = karvo::json::dump(karvo::json::toJson(karvo::Dns {}));
        const QByteArray defaultGeo = karvo::json::dump(karvo::json::toJson(karvo::GeoXUrl {}));
        const QByteArray defaultTheme = karvo::json::dump(karvo::json::toJson(karvo::defaultThemeProps()));
        const QByteArray defaultWidgets = R"(["outboundMode","trafficUsage","systemProxyButton","tunButton"])";

        QTest::newRow("port fraction cut")
            << u"ClashConfig"_s << QByteArray(R"({"mixed-port":7890.9})") << u"/mixed-port"_s << QByteArray("7890");
        QTest::newRow("negative fraction cut toward zero")
            << u"ClashConfig"_s << QByteArray(R"({"keep-alive-interval":-2.7})") << u"/keep-alive-interval"_s
            << QByteArray("-2");
        QTest::newRow("unknown find-process-mode")
            << u"ClashConfig"_s << QByteArray(R"({"find-process-mode":"strict"})") << u"/find-process-mode"_s
            << QByteArray(R"("always")");
        QTest::newRow("controller closed") << u"ClashConfig"_s << QByteArray(R"({"external-controller":""})")
                                           << u"/external-controller"_s << QByteArray(R"("")");
        QTest::newRow("controller open") << u"ClashConfig"_s
                                         << QByteArray(R"({"external-controller":"127.0.0.1:9090"})")
                                         << u"/external-controller"_s << QByteArray(R"("127.0.0.1:9090")");
        QTest::newRow("null key is default")
            << u"ClashConfig"_s << QByteArray(R"({"mode":null,"tun":null})") << u"/mode"_s << QByteArray(R"("rule")");
        QTest::newRow("tun bad stack drops whole tun")
            << u"ClashConfig"_s << QByteArray(R"({"tun":{"enable":true,"stack":"lwip"}})") << u"/tun"_s << defaultTun;
        QTest::newRow("tun partial keeps defaults")
            << u"ClashConfig"_s << QByteArray(R"({"tun":{"enable":true}})") << u"/tun/enable"_s << QByteArray("true");
        QTest::newRow("dns bad fallback-filter drops whole dns")
            << u"ClashConfig"_s << QByteArray(R"({"dns":{"enable":false,"fallback-filter":{"geoip":"yes"}}})")
            << u"/dns"_s << defaultDns;
        QTest::newRow("dns policy list drops whole dns")
            << u"ClashConfig"_s << QByteArray(R"({"dns":{"nameserver-policy":{"a":["1.1.1.1"]}}})") << u"/dns"_s
            << defaultDns;
        QTest::newRow("geox bad url drops whole section")
            << u"ClashConfig"_s << QByteArray(R"({"geox-url":{"mmdb":"x","asn":5}})") << u"/geox-url"_s << defaultGeo;
        QTest::newRow("group profile word") << u"ProxyGroup"_s << QByteArray(R"({"name":"g","type":"url-test"})")
                                            << u"/type"_s << QByteArray(R"("URLTest")");
        QTest::newRow("group written type reads back")
            << u"ProxyGroup"_s << QByteArray(R"({"name":"g","type":"LoadBalance"})") << u"/type"_s
            << QByteArray(R"("LoadBalance")");
        QTest::newRow("group status kept as sent")
            << u"ProxyGroup"_s << QByteArray(R"({"name":"g","type":"select","expected-status":[200,{"a":1}]})")
            << u"/expected-status"_s << QByteArray(R"([200,{"a":1}])");
        QTest::newRow("group interval fraction")
            << u"ProxyGroup"_s << QByteArray(R"({"name":"g","type":"select","interval":300.5})") << u"/interval"_s
            << QByteArray("300");
        QTest::newRow("rule id fraction") << u"Rule"_s << QByteArray(R"({"id":5.0,"value":"MATCH,DIRECT"})") << u""_s
                                          << QByteArray(R"({"id":5,"value":"MATCH,DIRECT","order":null})");

        QTest::newRow("profile id fraction")
            << u"Config"_s << QByteArray(R"({"currentProfileId":7.9})") << u"/currentProfileId"_s << QByteArray("7");
        QTest::newRow("theme unknown mode gives default theme")
            << u"Config"_s << QByteArray(R"({"themeProps":{"themeMode":"sepia","pureBlack":true}})") << u"/themeProps"_s
            << defaultTheme;
        QTest::newRow("theme colour text gives default theme")
            << u"Config"_s << QByteArray(R"({"themeProps":{"primaryColors":["red"]}})") << u"/themeProps"_s
            << defaultTheme;
        QTest::newRow("stored theme without colour has none")
            << u"Config"_s << QByteArray(R"({"themeProps":{"themeMode":"dark"}})") << u"/themeProps/primaryColor"_s
            << QByteArray("null");
        QTest::newRow("stored theme keeps colour list")
            << u"Config"_s << QByteArray(R"({"themeProps":{"themeMode":"dark"}})") << u"/themeProps/primaryColors"_s
            << QByteArray("[4286141768,4292395203,4294967040,4290496972,4289450903,4279858898,4284896144]");
        QTest::newRow("theme colours cut")
            << u"Config"_s << QByteArray(R"({"themeProps":{"primaryColor":255.9,"primaryColors":[1.5,2]}})")
            << u"/themeProps"_s
            << QByteArray(
                   R"({"primaryColor":255,"primaryColors":[1,2],"themeMode":"system","schemeVariant":"content","pureBlack":false,"textScale":{"enable":false,"scale":1.0}})");
        QTest::newRow("integer scale") << u"Config"_s << QByteArray(R"({"themeProps":{"textScale":{"scale":2}}})")
                                       << u"/themeProps/textScale/scale"_s << QByteArray("2.0");
        QTest::newRow("widgets unknown name")
            << u"Config"_s << QByteArray(R"({"appSettingProps":{"dashboardWidgets":["tunButton","clock"]}})")
            << u"/appSettingProps/dashboardWidgets"_s << defaultWidgets;
        QTest::newRow("widgets null element")
            << u"Config"_s << QByteArray(R"({"appSettingProps":{"dashboardWidgets":["tunButton",null]}})")
            << u"/appSettingProps/dashboardWidgets"_s << defaultWidgets;
        QTest::newRow("widgets only tun")
            << u"Config"_s << QByteArray(R"({"appSettingProps":{"dashboardWidgets":["tunButton"]}})")
            << u"/appSettingProps/dashboardWidgets"_s << QByteArray(R"(["tunButton"])");
        QTest::newRow("widgets empty") << u"Config"_s << QByteArray(R"({"appSettingProps":{"dashboardWidgets":[]}})")
                                       << u"/appSettingProps/dashboardWidgets"_s << QByteArray("[]");
        QTest::newRow("dav without file name")
            << u"Config"_s << QByteArray(R"({"davProps":{"uri":"u","user":"n","password":"p"}})")
            << u"/davProps/fileName"_s << QByteArray(R"("backup.zip")");
        QTest::newRow("window integers") << u"Config"_s << QByteArray(R"({"windowProps":{"width":800,"height":600}})")
                                         << u"/windowProps"_s
                                         << QByteArray(R"({"width":800.0,"height":600.0,"top":null,"left":null})");
        QTest::newRow("patch read as core configuration")
            << u"Config"_s << QByteArray(R"({"patchClashConfig":{"mixed-port":1080.5}})")
            << u"/patchClashConfig/mixed-port"_s << QByteArray("1080");
    }

    void tolerantReads()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, input);
        QFETCH(QString, pointer);
        QFETCH(QByteArray, expected);
        const Json written = readAs(type, karvo::json::parse(input));
        const Json actual = written.at(Json::json_pointer(karvo::json::str(pointer)));
        QVERIFY2(actual == karvo::json::parse(expected), qPrintable(dumped(actual)));
    }

    void readErrors_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("path");

        QTest::newRow("port as text") << u"ClashConfig"_s << QByteArray(R"({"mixed-port":"7890"})") << u"mixed-port"_s;
        QTest::newRow("boolean as number") << u"ClashConfig"_s << QByteArray(R"({"allow-lan":1})") << u"allow-lan"_s;
        QTest::newRow("mode with capital") << u"ClashConfig"_s << QByteArray(R"({"mode":"Rule"})") << u"mode"_s;
        QTest::newRow("find-process-mode not text")
            << u"ClashConfig"_s << QByteArray(R"({"find-process-mode":1})") << u"find-process-mode"_s;
        QTest::newRow("other controller address")
            << u"ClashConfig"_s << QByteArray(R"({"external-controller":"127.0.0.1:9091"})")
            << u"external-controller"_s;
        QTest::newRow("tun not an object") << u"ClashConfig"_s << QByteArray(R"({"tun":"on"})") << u"tun"_s;
        QTest::newRow("dns not an object") << u"ClashConfig"_s << QByteArray(R"({"dns":[]})") << u"dns"_s;
        QTest::newRow("geox not an object") << u"ClashConfig"_s << QByteArray(R"({"geox-url":true})") << u"geox-url"_s;
        QTest::newRow("unknown loader") << u"ClashConfig"_s << QByteArray(R"({"geodata-loader":"fast"})")
                                        << u"geodata-loader"_s;
        QTest::newRow("rule line not text")
            << u"ClashConfig"_s << QByteArray(R"({"rule":["MATCH,DIRECT",1]})") << u"rule[1]"_s;
        QTest::newRow("host not text") << u"ClashConfig"_s << QByteArray(R"({"hosts":{"a.lan":["1.1.1.1"]}})")
                                       << u"hosts.a.lan"_s;
        QTest::newRow("group without name")
            << u"ClashConfig"_s << QByteArray(R"({"proxy-groups":[{"name":"a","type":"select"},{"type":"select"}]})")
            << u"proxy-groups[1].name"_s;
        QTest::newRow("group without type")
            << u"ClashConfig"_s << QByteArray(R"({"proxy-groups":[{"name":"a"}]})") << u"proxy-groups[0].type"_s;
        QTest::newRow("group unknown type word")
            << u"ClashConfig"_s << QByteArray(R"({"proxy-groups":[{"name":"a","type":"smart"}]})")
            << u"proxy-groups[0].type"_s;
        QTest::newRow("group entry not an object")
            << u"ClashConfig"_s << QByteArray(R"({"proxy-groups":["a"]})") << u"proxy-groups[0]"_s;
        QTest::newRow("group interval text")
            << u"ProxyGroup"_s << QByteArray(R"({"name":"a","type":"select","interval":"300"})") << u"interval"_s;

        QTest::newRow("rule without id") << u"Rule"_s << QByteArray(R"({"value":"MATCH,DIRECT"})") << u"id"_s;
        QTest::newRow("rule id as text") << u"Rule"_s << QByteArray(R"({"id":"5","value":"MATCH,DIRECT"})") << u"id"_s;
        QTest::newRow("rule without value") << u"Rule"_s << QByteArray(R"({"id":5,"value":null})") << u"value"_s;
        QTest::newRow("rule order not text")
            << u"Rule"_s << QByteArray(R"({"id":5,"value":"MATCH,DIRECT","order":1})") << u"order"_s;

        QTest::newRow("section not an object")
            << u"Config"_s << QByteArray(R"({"networkProps":true})") << u"networkProps"_s;
        QTest::newRow("auto-run as text")
            << u"Config"_s << QByteArray(R"({"appSettingProps":{"autoRun":"true"}})") << u"appSettingProps.autoRun"_s;
        QTest::newRow("profile id as text")
            << u"Config"_s << QByteArray(R"({"currentProfileId":"7"})") << u"currentProfileId"_s;
        QTest::newRow("unknown route mode")
            << u"Config"_s << QByteArray(R"({"networkProps":{"routeMode":"global"}})") << u"networkProps.routeMode"_s;
        QTest::newRow("unknown access mode")
            << u"Config"_s << QByteArray(R"({"vpnProps":{"accessControlProps":{"mode":"all"}}})")
            << u"vpnProps.accessControlProps.mode"_s;
        QTest::newRow("unknown card type") << u"Config"_s << QByteArray(R"({"proxiesStyleProps":{"cardType":"big"}})")
                                           << u"proxiesStyleProps.cardType"_s;
        QTest::newRow("window width as text")
            << u"Config"_s << QByteArray(R"({"windowProps":{"width":"800"}})") << u"windowProps.width"_s;
        QTest::newRow("theme not an object")
            << u"Config"_s << QByteArray(R"({"themeProps":"dark"})") << u"themeProps"_s;
        QTest::newRow("widgets not an array")
            << u"Config"_s << QByteArray(R"({"appSettingProps":{"dashboardWidgets":"tunButton"}})")
            << u"appSettingProps.dashboardWidgets"_s;
        QTest::newRow("dav without uri") << u"Config"_s << QByteArray(R"({"davProps":{"user":"n","password":"p"}})")
                                         << u"davProps.uri"_s;
        QTest::newRow("patch error passed on")
            << u"Config"_s << QByteArray(R"({"patchClashConfig":{"log-level":"trace"}})")
            << u"patchClashConfig.log-level"_s;
    }

    void readErrors()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, input);
        QFETCH(QString, path);
        try {
            const Json written = readAs(type, karvo::json::parse(input));
            QFAIL(qPrintable(u"read without error: "_s + dumped(written)));
        } catch (const karvo::ReadError& error) {
            QCOMPARE(error.path(), path);
        }
    }

    // A real-world core configuration: its external controller listens on a port the model
    // cannot name, and its DNS policy uses lists, which drops the DNS section to defaults.
    void referenceCoreConfiguration()
    {
        QFile file(QStringLiteral(KARVO_TEST_FIXTURES "/core-reference-config.yaml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        Json document = karvo::parseYaml(file.readAll());
        QVERIFY(document.at("external-controller") == Json("0.0.0.0:9093"));
        QVERIFY_THROWS_EXCEPTION(karvo::ReadError, karvo::json::fromJson<karvo::ClashConfig>(document));

        document["external-controller"] = "";
        const auto config = karvo::json::fromJson<karvo::ClashConfig>(document);
        QCOMPARE(config.mixedPort, 10801);
        QVERIFY(config.allowLan);
        QCOMPARE(config.logLevel, karvo::LogLevel::debug);
        QCOMPARE(config.findProcessMode, karvo::FindProcessMode::always);
        QCOMPARE(config.tun.stack, karvo::TunStack::system);
        QCOMPARE(config.tun.routeAddress.size(), 4);
        QVERIFY(config.dns == karvo::Dns {});
        QCOMPARE(
            config.geoXUrl.mmdb, u"https://fastly.jsdelivr.net/gh/MetaCubeX/meta-rules-dat@release/geoip.metadb"_s);
        QCOMPARE(config.geoXUrl.asn, karvo::GeoXUrl {}.asn); // not in the document
        QVERIFY(config.rule.isEmpty()); // the profile's "rules" are not the patch's "rule"
        QVERIFY(!config.proxyGroups.isEmpty());
        QCOMPARE(config.proxyGroups.first().name, u"relay"_s);
        QCOMPARE(config.proxyGroups.first().type, karvo::GroupType::Relay);
        QCOMPARE(config.proxyGroups[1].interval, 300);
        QVERIFY(karvo::json::fromJson<karvo::ClashConfig>(karvo::json::toJson(config)) == config);
    }

    void realTunIgnoresRouteMode()
    {
        karvo::Tun tun;
        tun.enable = true;
        tun.autoRoute = false;
        tun.routeAddress = { u"10.0.0.0/8"_s };
        tun.stack = karvo::TunStack::gvisor;
        for (const auto mode : { karvo::RouteMode::bypassPrivate, karvo::RouteMode::config }) {
            const karvo::Tun real = karvo::getRealTun(tun, mode);
            QVERIFY(real.autoRoute);
            QVERIFY(real.routeAddress.isEmpty());
            QVERIFY(real.enable);
            QCOMPARE(real.stack, karvo::TunStack::gvisor);
            QCOMPARE(real.dnsHijack, tun.dnsHijack);
        }
    }

    void textForm()
    {
        QCOMPARE(karvo::json::describe(karvo::Rule { 5, u"MATCH,DIRECT"_s, std::nullopt }),
            u"Rule(id: 5, value: MATCH,DIRECT, order: null)"_s);
        QVERIFY(karvo::json::describe(karvo::ClashConfig {})
                    .startsWith(u"ClashConfig(mixed-port: 7892, socks-port: 0, "_s));
        QVERIFY(karvo::json::describe(karvo::Config {})
                    .startsWith(u"Config(currentProfileId: null, overrideDns: false, "_s));

        // The backup password never shows in the text form, also not through qDebug.
        karvo::Config config;
        config.davProps = karvo::DAVProps { u"https://dav.example"_s, u"me"_s, u"hunter2"_s };
        QString printed;
        QDebug(&printed) << config;
        QVERIFY(!karvo::json::describe(config).contains(u"hunter2"_s));
        QVERIFY2(!printed.contains(u"hunter2"_s) && printed.contains(u"****"_s), qPrintable(printed));
        QCOMPARE(config.davProps->password, u"hunter2"_s);
    }

    // ---- rules ---------------------------------------------------------------------

    void parseRule_data()
    {
        using karvo::RuleAction;
        QTest::addColumn<QString>("line");
        QTest::addColumn<karvo::ParsedRule>("expected");
        QTest::addColumn<QString>("rebuilt");

        QTest::newRow("cidr no-resolve") << u"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"_s
                                         << parsed(RuleAction::IP_CIDR, u"10.0.0.0/8"_s, u"DIRECT"_s, {}, {}, true)
                                         << u"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"_s;
        QTest::newRow("flag dropped where not taken")
            << u"DOMAIN-KEYWORD,ads,DIRECT,no-resolve"_s
            << parsed(RuleAction::DOMAIN_KEYWORD, u"ads"_s, u"DIRECT"_s, {}, {}, true)
            << u"DOMAIN-KEYWORD,ads,DIRECT"_s;
        QTest::newRow("flags written src first") << u"GEOIP,CN,DIRECT,no-resolve,src"_s
                                                 << parsed(RuleAction::GEOIP, u"CN"_s, u"DIRECT"_s, {}, {}, true, true)
                                                 << u"GEOIP,CN,DIRECT,src,no-resolve"_s;
        QTest::newRow("flag anywhere") << u"IP-CIDR,src,1.2.3.0/24,Proxy"_s
                                       << parsed(RuleAction::IP_CIDR, u"1.2.3.0/24"_s, u"Proxy"_s, {}, {}, false, true)
                                       << u"IP-CIDR,1.2.3.0/24,Proxy,src"_s;
        QTest::newRow("rule set") << u"RULE-SET,ads,REJECT"_s << parsed(RuleAction::RULE_SET, {}, u"REJECT"_s, u"ads"_s)
                                  << u"RULE-SET,ads,REJECT"_s;
        QTest::newRow("rule set flags") << u"RULE-SET,cn,DIRECT,no-resolve"_s
                                        << parsed(RuleAction::RULE_SET, {}, u"DIRECT"_s, u"cn"_s, {}, true)
                                        << u"RULE-SET,cn,DIRECT,no-resolve"_s;
        QTest::newRow("sub rule") << u"SUB-RULE,(NETWORK,tcp),sub1"_s
                                  << parsed(RuleAction::SUB_RULE, u"(NETWORK,tcp)"_s, {}, {}, u"sub1"_s)
                                  << u"SUB-RULE,(NETWORK,tcp),sub1"_s;
        QTest::newRow("logical and") << u"AND,((DST-PORT,443),(NETWORK,UDP)),REJECT"_s
                                     << parsed(RuleAction::AND, u"((DST-PORT,443),(NETWORK,UDP))"_s, u"REJECT"_s)
                                     << u"AND,((DST-PORT,443),(NETWORK,UDP)),REJECT"_s;
        QTest::newRow("logical or") << u"OR,((DOMAIN,a.com),(DOMAIN,b.com)),Proxy"_s
                                    << parsed(RuleAction::OR, u"((DOMAIN,a.com),(DOMAIN,b.com))"_s, u"Proxy"_s)
                                    << u"OR,((DOMAIN,a.com),(DOMAIN,b.com)),Proxy"_s;
        QTest::newRow("logical not") << u"NOT,((DOMAIN,a.com)),DIRECT"_s
                                     << parsed(RuleAction::NOT, u"((DOMAIN,a.com))"_s, u"DIRECT"_s)
                                     << u"NOT,((DOMAIN,a.com)),DIRECT"_s;
        QTest::newRow("lower-case type") << u"domain-keyword,ads,DIRECT"_s
                                         << parsed(RuleAction::DOMAIN, u"ads"_s, u"DIRECT"_s) << u"DOMAIN,ads,DIRECT"_s;
        QTest::newRow("flag word inside content")
            << u"DOMAIN-KEYWORD,srcmap,DIRECT"_s << parsed(RuleAction::DOMAIN_KEYWORD, u"srcmap"_s, u"DIRECT"_s)
            << u"DOMAIN-KEYWORD,srcmap,DIRECT"_s;
        QTest::newRow("match") << u"MATCH,DIRECT"_s << parsed(RuleAction::MATCH, u""_s, u"DIRECT"_s)
                               << u"MATCH,,DIRECT"_s;
        QTest::newRow("blanks kept") << u"DOMAIN, a.com ,DIRECT"_s
                                     << parsed(RuleAction::DOMAIN, u" a.com "_s, u"DIRECT"_s)
                                     << u"DOMAIN, a.com ,DIRECT"_s;
        QTest::newRow("empty pieces are tokens")
            << u"DST-PORT,,80,DIRECT"_s << parsed(RuleAction::DST_PORT, u",80"_s, u"DIRECT"_s)
            << u"DST-PORT,,80,DIRECT"_s;
    }

    void parseRule()
    {
        QFETCH(QString, line);
        QFETCH(karvo::ParsedRule, expected);
        QFETCH(QString, rebuilt);
        const karvo::ParsedRule rule = karvo::ParsedRule::parseString(line);
        QVERIFY2(rule == expected, qPrintable(karvo::json::describe(rule)));
        QCOMPARE(rule.value(), rebuilt);
    }

    void parseRuleErrors_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("type only") << u"MATCH"_s;
        QTest::newRow("flags only") << u"src,no-resolve"_s;
        QTest::newRow("type and flag") << u"GEOIP,no-resolve"_s;
        QTest::newRow("empty") << u""_s;
    }

    void parseRuleErrors()
    {
        QFETCH(QString, line);
        QVERIFY_THROWS_EXCEPTION(karvo::KarvoError, karvo::ParsedRule::parseString(line));
    }

    void copyAndPut()
    {
        QList<karvo::Rule> rules;
        for (qint64 id = 1; id <= 5; ++id)
            rules.append(karvo::Rule { id, u"DOMAIN,%1.com,DIRECT"_s.arg(id), u"a%1"_s.arg(id) });

        const karvo::Rule edited { 3, u"DOMAIN,edited.com,REJECT"_s, u"a3"_s };
        const QList<karvo::Rule> replaced = karvo::copyAndPut(rules, edited);
        QCOMPARE(replaced.size(), 5);
        QVERIFY(replaced[2] == edited);
        QCOMPARE(rules[2].value, u"DOMAIN,3.com,DIRECT"_s); // the given list is untouched

        const karvo::Rule added { 9, u"MATCH,DIRECT"_s, std::nullopt };
        const QList<karvo::Rule> grown = karvo::copyAndPut(rules, added);
        QCOMPARE(grown.size(), 6);
        QVERIFY(grown.first() == added);
        QVERIFY(grown.mid(1) == rules);
    }

    void createdRulesHaveFreshIds()
    {
        const karvo::Rule first = karvo::Rule::create(u"MATCH,DIRECT"_s);
        const karvo::Rule second = karvo::Rule::create(u"MATCH,DIRECT"_s);
        QVERIFY(first.id != second.id);
        QVERIFY(first.id > 0);
        QVERIFY(!first.order);
        QCOMPARE(first.value, u"MATCH,DIRECT"_s);
    }

    // ---- settings helpers ----------------------------------------------------------

    void dashboardWidgets_data()
    {
        using W = karvo::DashboardWidget;
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<karvo::DashboardWidget>>("expected");
        QTest::newRow("null") << QByteArray("null") << karvo::defaultDashboardWidgets();
        QTest::newRow("order kept") << QByteArray(R"(["campusNetwork","vpnButton","outboundMode"])")
                                    << QList { W::campusNetwork, W::vpnButton, W::outboundMode };
        QTest::newRow("one unknown name")
            << QByteArray(R"(["tunButton","TunButton"])") << karvo::defaultDashboardWidgets();
        QTest::newRow("number element") << QByteArray(R"([0])") << karvo::defaultDashboardWidgets();
        QTest::newRow("empty") << QByteArray("[]") << QList<W> {};
    }

    void dashboardWidgets()
    {
        QFETCH(QByteArray, input);
        QFETCH(QList<karvo::DashboardWidget>, expected);
        QCOMPARE(karvo::dashboardWidgetsSafeFormJson(karvo::json::parse(input)), expected);
    }

    void windowSize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("nothing stored") << 0.0 << 0.0 << QSizeF(680, 580);
        QTest::newRow("no height") << 1000.0 << 0.0 << QSizeF(680, 580);
        QTest::newRow("negative width") << -5.0 << 700.0 << QSizeF(680, 580);
        QTest::newRow("stored") << 1000.0 << 700.0 << QSizeF(1000, 700);
    }

    void windowSize()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSizeF, expected);
        QCOMPARE(karvo::windowSize(karvo::WindowProps { width, height, std::nullopt, std::nullopt }), expected);
    }

    void boolToInt_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("true") << QByteArray("true") << qint64(1);
        QTest::newRow("false") << QByteArray("false") << qint64(0);
        QTest::newRow("integer") << QByteArray("5") << qint64(5);
        QTest::newRow("text") << QByteArray(R"("12")") << qint64(12);
        QTest::newRow("bad text") << QByteArray(R"("12a")") << qint64(0);
        QTest::newRow("fraction") << QByteArray("2.5") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("list") << QByteArray("[1]") << qint64(0);
        // Beyond the integer range: no figure, rather than one wrapped round to -1.
        QTest::newRow("beyond the integer range") << QByteArray("18446744073709551615") << qint64(0);
        QTest::newRow("largest integer") << QByteArray("9223372036854775807") << qint64(9223372036854775807);
    }

    void boolToInt()
    {
        QFETCH(QByteArray, input);
        QFETCH(qint64, expected);
        QCOMPARE(karvo::BoolToIntConverter::fromJson(karvo::json::parse(input)), expected);
    }
};

KARVO_TEST_MAIN(TestModelsConfig)
#include "tst_models_config.moc"
