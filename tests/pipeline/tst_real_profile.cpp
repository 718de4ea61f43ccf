#include <QCryptographicHash>
#include <QFile>
#include <QTest>

#include "await_task.h"
#include "common/error.h"
#include "common/json.h"
#include "common/print.h"
#include "common/yaml.h"
#include "pipeline/real_profile.h"
#include "test_main.h"
#include "tst_real_profile_data.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using json::Json;
using karvo::test::awaitTask;

namespace {

MakeRealProfileState stateFor(const char* rawConfig)
{
    MakeRealProfileState state;
    state.profilesPath = u"/home/u/profiles"_s;
    state.profileId = 7;
    state.rawConfig = Json::parse(rawConfig);
    state.defaultUA = u"Trellan/v1 clash-verge Platform/macos"_s;
    return state;
}

Rule rule(const QString& line)
{
    return Rule { 1, line, std::nullopt };
}

QStringList keysOf(const Json& map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

QString md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QByteArray dumped(const Json& value)
{
    return QByteArray::fromStdString(value.dump());
}

// The patch's DNS section as the builder writes it.
Json patchDns(const Dns& dns, bool withSystem)
{
    Json out = json::toJson(dns);
    if (withSystem)
        out["nameserver"].push_back("system://");
    Json policy = Json::object();
    for (const auto& [domain, servers] : dns.nameserverPolicy) {
        const QStringList pieces = splitByMultipleSeparators(servers);
        if (pieces.size() > 1) {
            policy[domain.toStdString()] = Json::array();
            for (const QString& piece : pieces)
                policy[domain.toStdString()].push_back(piece.toStdString());
        } else {
            policy[domain.toStdString()] = servers.toStdString();
        }
    }
    out["nameserver-policy"] = policy;
    return out;
}

} // namespace

class RealProfileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keys of the profile stay where they were, new keys follow in a fixed order, rules last.
    void keepsProfileOrderAndPutsRulesLast()
    {
        MakeRealProfileState state = stateFor(orderedProfile);
        state.realPatchConfig.mode = Mode::direct;
        state.realPatchConfig.tun.enable = true;
        state.realPatchConfig.tun.device = u"utun9"_s;
        const Json config = makeRealProfile(state).config;
        QCOMPARE(keysOf(config),
            (QStringList { u"mixed-port"_s, u"proxies"_s, u"proxy-groups"_s, u"mode"_s, u"tun"_s, u"global-ua"_s,
                u"custom"_s, u"external-controller"_s, u"external-ui"_s, u"interface-name"_s, u"external-ui-url"_s,
                u"tcp-concurrent"_s, u"unified-delay"_s, u"ipv6"_s, u"log-level"_s, u"port"_s, u"socks-port"_s,
                u"keep-alive-interval"_s, u"redir-port"_s, u"tproxy-port"_s, u"find-process-mode"_s, u"allow-lan"_s,
                u"geodata-loader"_s, u"profile"_s, u"geox-url"_s, u"hosts"_s, u"dns"_s, u"rules"_s }));
        QVERIFY2(config["mixed-port"] == Json(7892), dumped(config["mixed-port"]).constData());
        QVERIFY2(config["mode"] == Json("direct"), dumped(config["mode"]).constData());
        QCOMPARE(dumped(config["tun"]),
            QByteArray(
                R"({"mtu":9000,"enable":true,"device":"utun9","dns-hijack":["any:53"],"stack":"mixed","route-address":[],"auto-route":false})"));
        QVERIFY2(config["global-ua"] == Json("Trellan/v1 clash-verge Platform/macos"),
            dumped(config["global-ua"]).constData());
        QCOMPARE(dumped(config["profile"]), QByteArray(R"({"store-selected":false})"));
        QVERIFY2(config["external-controller"] == Json(""), dumped(config["external-controller"]).constData());
        QVERIFY2(config["external-ui"] == Json(""), dumped(config["external-ui"]).constData());
        QVERIFY2(config["interface-name"] == Json(""), dumped(config["interface-name"]).constData());
        QVERIFY2(config["log-level"] == Json("error"), dumped(config["log-level"]).constData());
        QVERIFY2(config["find-process-mode"] == Json("always"), dumped(config["find-process-mode"]).constData());
        QVERIFY2(config["geodata-loader"] == Json("memconservative"), dumped(config["geodata-loader"]).constData());
        QCOMPARE(keysOf(config["geox-url"]), (QStringList { u"mmdb"_s, u"asn"_s, u"geoip"_s, u"geosite"_s }));
        QCOMPARE(dumped(config["rules"]), QByteArray(R"(["MATCH,DIRECT"])"));
        QCOMPARE(dumped(config["custom"]), QByteArray(R"({"x":1})"));
        QVERIFY(dumped(*state.rawConfig).contains("\"rules\"")); // the input is a copy
    }

    // A profile with none of the settings' keys: every key the builder adds lands in its own
    // place, and the file written for the core is the same byte for byte.
    void writesTheSameFileForAnEmptyProfile()
    {
        MakeRealProfileState state = stateFor("{}");
        ClashConfig& patch = state.realPatchConfig;
        patch.mixedPort = 7001;
        patch.socksPort = 7002;
        patch.port = 7003;
        patch.redirPort = 7004;
        patch.tproxyPort = 7005;
        patch.mode = Mode::global;
        patch.allowLan = true;
        patch.logLevel = LogLevel::debug;
        patch.ipv6 = false;
        patch.findProcessMode = FindProcessMode::off;
        patch.keepAliveInterval = 15;
        patch.unifiedDelay = false;
        patch.tcpConcurrent = false;
        patch.tun = getRealTun(patch.tun, RouteMode::config);
        patch.geodataLoader = GeodataLoader::standard;
        patch.globalUa = u"mine"_s;
        patch.externalController = ExternalControllerStatus::open;
        patch.hosts = { { u"a.test"_s, u"1.1.1.1"_s } };
        patch.rule = { u"DOMAIN,ignored.test,DIRECT"_s };
        state.addedRules = { rule(u"DOMAIN,a.test,DIRECT"_s) };
        const std::string written = yaml().encode(makeRealProfile(state).config);
        QFile golden(QFINDTESTDATA("fixtures/final_config.yaml"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(QByteArray::fromStdString(written), golden.readAll());
    }

    void appliesPatchValues()
    {
        MakeRealProfileState state = stateFor(patchedProfile);
        state.realPatchConfig.externalController = ExternalControllerStatus::open;
        state.realPatchConfig.globalUa = u"mine"_s;
        state.realPatchConfig.hosts = { { u"a.com"_s, u"1.1.1.1, 2.2.2.2"_s }, { u"b.com"_s, u"3.3.3.3,"_s },
            { u"c.com"_s, u"4.4.4.4;;5.5.5.5"_s } };
        const Json config = makeRealProfile(state).config;
        QVERIFY2(
            config["external-controller"] == Json("127.0.0.1:9090"), dumped(config["external-controller"]).constData());
        QVERIFY2(config["global-ua"] == Json("mine"), dumped(config["global-ua"]).constData());
        QCOMPARE(dumped(config["sniffer"]),
            QByteArray(
                R"({"enable":true,"sniff":{"HTTP":{"ports":["80","8080-8880"]},"TLS":{"ports":"443"},"QUIC":null}})"));
        // Entries without a value are the core's "unset" and pass through as they are.
        QCOMPARE(dumped(config["proxy-providers"]), QByteArray(R"({"unset":null})"));
        QCOMPARE(dumped(config["hosts"]),
            QByteArray(
                R"({"a.com":["1.1.1.1","2.2.2.2"],"keep.com":"1.2.3.4","b.com":"3.3.3.3,","c.com":["4.4.4.4","5.5.5.5"]})"));
    }

    void decidesDns_data()
    {
        QTest::addColumn<QByteArray>("profileDns"); // empty: no "dns" key
        QTest::addColumn<bool>("overrideDns");
        QTest::addColumn<bool>("appendSystemDns");
        QTest::addColumn<QString>("expected"); // patch, patch+system, profile, profile+system
        const QByteArray enabled = R"({"enable":true,"nameserver":["1.1.1.1"]})";
        const QByteArray enabledWithSystem = R"({"enable":true,"nameserver":["1.1.1.1","system://"]})";
        QTest::newRow("no dns") << QByteArray() << false << false << u"patch+system"_s;
        QTest::newRow("enabled profile dns kept") << enabled << false << false << u"profile"_s;
        QTest::newRow("system resolver appended") << enabled << false << true << u"profile+system"_s;
        QTest::newRow("system resolver appended once") << enabledWithSystem << false << true << u"profile"_s;
        QTest::newRow("override") << enabled << true << false << u"patch"_s;
        QTest::newRow("override and append") << enabled << true << true << u"patch+system"_s;
        QTest::newRow("enable as text is off")
            << QByteArray(R"({"enable":"true"})") << false << false << u"patch+system"_s;
        QTest::newRow("disabled, appended once")
            << QByteArray(R"({"enable":false})") << false << true << u"patch+system"_s;
        // The patch's own list gets the system resolver added whatever it holds already.
        QTest::newRow("patch listing the system resolver")
            << QByteArray() << false << false << u"patch+system, listed"_s;
    }

    void decidesDns()
    {
        QFETCH(QByteArray, profileDns);
        QFETCH(bool, overrideDns);
        QFETCH(bool, appendSystemDns);
        QFETCH(QString, expected);
        MakeRealProfileState state = stateFor("{}");
        if (!profileDns.isEmpty())
            (*state.rawConfig)["dns"] = Json::parse(profileDns.toStdString());
        state.overrideDns = overrideDns;
        state.appendSystemDns = appendSystemDns;
        state.realPatchConfig.dns.nameserverPolicy.append({ u"geosite:private"_s, u"10.0.0.1, 10.0.0.2"_s });
        if (expected.endsWith(u", listed"_s)) {
            state.realPatchConfig.dns.nameserver.append(u"system://"_s);
            expected.chop(8);
        }
        const Json dns = makeRealProfile(state).config["dns"];
        Json want;
        if (expected.startsWith(u"patch"_s)) {
            want = patchDns(state.realPatchConfig.dns, expected.endsWith(u"+system"_s));
            QCOMPARE(keysOf(dns).size(), 16);
            QCOMPARE(dumped(dns["nameserver-policy"]["geosite:private"]), QByteArray(R"(["10.0.0.1","10.0.0.2"])"));
        } else {
            want = Json::parse(profileDns.toStdString());
            if (expected.endsWith(u"+system"_s))
                want["nameserver"].push_back("system://");
        }
        QCOMPARE(dumped(dns), dumped(want));
    }

    void placesAddedRules_data()
    {
        QTest::addColumn<QByteArray>("profileRules");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("placeholder takes the catch-all policy")
            << QByteArray(R"(["DOMAIN,a.com,DIRECT","MATCH,Auto"])")
            << QStringList { u"DOMAIN,b.com,REJECT"_s, u"IP-CIDR,10.0.0.0/8,Match"_s }
            << QByteArray(R"(["DOMAIN,b.com,REJECT","IP-CIDR,10.0.0.0/8,Auto","DOMAIN,a.com,DIRECT","MATCH,Auto"])");
        QTest::newRow("last catch-all with a policy wins")
            << QByteArray(R"(["MATCH,First","MATCH,Last","MATCH,"])") << QStringList { u"DOMAIN,b.com,MATCH"_s }
            << QByteArray(R"(["DOMAIN,b.com,Last","MATCH,First","MATCH,Last","MATCH,"])");
        QTest::newRow("no catch-all keeps the placeholder")
            << QByteArray(R"(["DOMAIN,a.com,DIRECT"])") << QStringList { u"IP-CIDR,10.0.0.0/8,Match"_s }
            << QByteArray(R"(["IP-CIDR,10.0.0.0/8,Match","DOMAIN,a.com,DIRECT"])");
        QTest::newRow("no added rules") << QByteArray(R"(["DOMAIN,a.com,DIRECT"])") << QStringList()
                                        << QByteArray(R"(["DOMAIN,a.com,DIRECT"])");
        QTest::newRow("no profile rules") << QByteArray("null") << QStringList { u"DOMAIN,b.com,DIRECT"_s }
                                          << QByteArray(R"(["DOMAIN,b.com,DIRECT"])");
        // Without a placeholder, profile lines are never parsed.
        QTest::newRow("profile lines untouched")
            << QByteArray(R"(["bad",1])") << QStringList { u"DOMAIN,b.com,DIRECT"_s }
            << QByteArray(R"(["DOMAIN,b.com,DIRECT","bad",1])");
    }

    void placesAddedRules()
    {
        QFETCH(QByteArray, profileRules);
        QFETCH(QStringList, added);
        QFETCH(QByteArray, expected);
        MakeRealProfileState state = stateFor(R"({"rules":null,"mode":"rule"})");
        (*state.rawConfig)["rules"] = Json::parse(profileRules.toStdString());
        for (const QString& line : added)
            state.addedRules.append(rule(line));
        const Json config = makeRealProfile(state).config;
        QCOMPARE(keysOf(config).last(), u"rules"_s);
        QCOMPARE(dumped(config["rules"]), expected);
    }

    void placesProviderFiles()
    {
        MakeRealProfileState state = stateFor(providersProfile);
        const RealProfile result = makeRealProfile(state);
        const Json& proxies = result.config["proxy-providers"];
        QCOMPARE(QString::fromStdString(proxies["sub"]["path"].get<std::string>()),
            u"/home/u/profiles/providers/7/proxies/"_s + md5(u"https://sub.test/p?token=1"_s));
        QVERIFY2(
            proxies["local"]["path"] == Json("./providers/local.yaml"), dumped(proxies["local"]["path"]).constData());
        QVERIFY2(proxies["inside"]["path"] == Json("/home/u/profiles/providers/7/x.yaml"),
            dumped(proxies["inside"]["path"]).constData());
        for (const char* name : { "up", "abs", "tilde", "nourl" })
            QVERIFY2(!proxies[name].contains("path"), name);
        QCOMPARE(dumped(proxies["inline"]), QByteArray(R"({"type":"inline","payload":[]})"));
        QCOMPARE(QString::fromStdString(result.config["rule-providers"]["r"]["path"].get<std::string>()),
            u"/home/u/profiles/providers/7/rules/"_s + md5(u"https://rules.test/r.yaml"_s));
        QCOMPARE(result.rejectedPaths.size(), 4);
        QVERIFY(result.rejectedPaths[0].contains(u"proxy-providers.up: ../../etc/shadow"_s));
    }

    void rejectsMalformedSections_data()
    {
        QTest::addColumn<QByteArray>("rawConfig");
        QTest::addColumn<QStringList>("added");
        const QStringList none;
        const QStringList placeholder { u"DOMAIN,a.com,MATCH"_s };
        QTest::newRow("tun") << QByteArray(R"({"tun":"on"})") << none;
        QTest::newRow("sniffer") << QByteArray(R"({"sniffer":[]})") << none;
        QTest::newRow("sniff") << QByteArray(R"({"sniffer":{"sniff":[]}})") << none;
        QTest::newRow("sniff entry") << QByteArray(R"({"sniffer":{"sniff":{"HTTP":[80]}}})") << none;
        QTest::newRow("profile") << QByteArray(R"({"profile":1})") << none;
        QTest::newRow("providers") << QByteArray(R"({"proxy-providers":[]})") << none;
        QTest::newRow("provider entry") << QByteArray(R"({"rule-providers":{"r":"x"}})") << none;
        QTest::newRow("provider url") << QByteArray(R"({"proxy-providers":{"p":{"type":"http","url":5}}})") << none;
        QTest::newRow("hosts") << QByteArray(R"({"hosts":[]})") << none;
        QTest::newRow("dns") << QByteArray(R"({"dns":"on"})") << none;
        QTest::newRow("rules") << QByteArray(R"({"rules":{}})") << none;
        QTest::newRow("added rule") << QByteArray("{}") << QStringList { u"DIRECT"_s };
        QTest::newRow("profile rule reached") << QByteArray(R"({"rules":["MATCH,Auto","broken"]})") << placeholder;
        QTest::newRow("profile rule not a text") << QByteArray(R"({"rules":[["MATCH","Auto"]]})") << placeholder;
    }

    void rejectsMalformedSections()
    {
        QFETCH(QByteArray, rawConfig);
        QFETCH(QStringList, added);
        MakeRealProfileState state = stateFor(rawConfig.constData());
        for (const QString& line : added)
            state.addedRules.append(rule(line));
        QVERIFY_THROWS_EXCEPTION(KarvoError, makeRealProfile(state));
        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(makeRealProfileTask(state)));
    }

    void taskLogsRejectedPaths()
    {
        QStringList lines;
        commonPrint().setAppLogSink([&](const QString& line, LogLevel) { lines.append(line); });
        const Json config
            = awaitTask(makeRealProfileTask(stateFor(R"({"proxy-providers":{"p":{"type":"file","path":"/etc/x"}}})")));
        commonPrint().setAppLogSink({});
        QVERIFY(!config["proxy-providers"]["p"].contains("path"));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].contains(u"proxy-providers.p: /etc/x"_s));
    }
};

KARVO_TEST_MAIN(RealProfileTest)
#include "tst_real_profile.moc"
