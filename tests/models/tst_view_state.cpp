#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "models/common.h"
#include "models/core_data.h"
#include "models/view_state.h"
#include "platform/app_path.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

Log logLine(LogLevel level, const QString& payload)
{
    return Log { level, payload, u"2025-01-31 08:15:02"_s };
}

TrackerInfo connection(const QString& host, const QString& destinationIP, const QString& process, QStringList chains)
{
    TrackerInfo info;
    info.id = host + destinationIP;
    info.metadata.network = u"tcp"_s;
    info.metadata.host = host;
    info.metadata.destinationIP = destinationIP;
    info.metadata.destinationPort = u"443"_s;
    info.metadata.process = process;
    info.chains = std::move(chains);
    return info;
}

Script script(qint64 id, const QString& label)
{
    return Script { id, label, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC) };
}

SetupState setup(OverwriteType type, QList<Rule> rules = {}, std::optional<Script> chosen = {})
{
    SetupState state;
    state.profileId = 1;
    state.profileLastUpdateDate = 1000;
    state.overwriteType = type;
    state.addedRules = std::move(rules);
    state.script = std::move(chosen);
    return state;
}

const Rule rule { 1, u"DOMAIN,example.test,DIRECT"_s, std::nullopt };

} // namespace

class TestViewState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void needSetup_data()
    {
        QTest::addColumn<SetupState>("previous");
        QTest::addColumn<SetupState>("next");
        QTest::addColumn<bool>("expected");
        const SetupState standard = setup(OverwriteType::standard);
        const auto changed = [](SetupState state, const auto& change) {
            change(state);
            return state;
        };

        QTest::newRow("nothing changed") << standard << standard << false;
        QTest::newRow("other profile") << standard << changed(standard, [](SetupState& s) { s.profileId = 2; }) << true;
        QTest::newRow("subscription updated")
            << standard << changed(standard, [](SetupState& s) { s.profileLastUpdateDate = 2000; }) << true;
        QTest::newRow("type only, no rules, no script") << standard << setup(OverwriteType::script) << false;
        QTest::newRow("rule added to a script profile")
            << setup(OverwriteType::script) << setup(OverwriteType::script, { rule }) << false;
        QTest::newRow("script of a standard profile changed")
            << standard << setup(OverwriteType::standard, {}, script(9, u"s"_s)) << false;
        QTest::newRow("rule added to a standard profile")
            << standard << setup(OverwriteType::standard, { rule }) << true;
        QTest::newRow("script of a script profile changed")
            << setup(OverwriteType::script, {}, script(9, u"s"_s))
            << setup(OverwriteType::script, {}, script(9, u"renamed"_s)) << true;
        // Switching the type turns the chosen script (or the added rules) on or off.
        QTest::newRow("to script with a chosen script") << setup(OverwriteType::standard, {}, script(9, u"s"_s))
                                                        << setup(OverwriteType::script, {}, script(9, u"s"_s)) << true;
        QTest::newRow("to standard with added rules")
            << setup(OverwriteType::script, { rule }) << setup(OverwriteType::standard, { rule }) << true;
        QTest::newRow("dns edited, override off")
            << standard << changed(standard, [](SetupState& s) { s.dns.ipv6 = false; }) << false;
        const SetupState overriding = changed(standard, [](SetupState& s) { s.overrideDns = true; });
        QTest::newRow("dns edited, override on")
            << overriding << changed(overriding, [](SetupState& s) { s.dns.ipv6 = false; }) << true;
        QTest::newRow("override switched on") << standard << overriding << true;
        QTest::newRow("override switched off") << overriding << standard << true;
    }
    void needSetup()
    {
        QFETCH(SetupState, previous);
        QFETCH(SetupState, next);
        QFETCH(bool, expected);
        QCOMPARE(karvo::needSetup(next, previous), expected);
    }

    void needSetupWithoutPrevious()
    {
        QVERIFY(!karvo::needSetup(setup(OverwriteType::standard, { rule }), std::nullopt));
    }

    void logsFilter_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("everything") << QStringList {} << u""_s << QStringList { u"a"_s, u"b Err"_s, u"c"_s, u"d"_s };
        QTest::newRow("query matches level and payload")
            << QStringList {} << u"ERR"_s << QStringList { u"b Err"_s, u"c"_s };
        QTest::newRow("one keyword") << QStringList { u"info"_s } << u""_s << QStringList { u"a"_s, u"b Err"_s };
        QTest::newRow("two keywords") << QStringList { u"info"_s, u"error"_s } << u""_s << QStringList {};
        QTest::newRow("keyword and query") << QStringList { u"info"_s } << u"err"_s << QStringList { u"b Err"_s };
    }
    void logsFilter()
    {
        QFETCH(QStringList, keywords);
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        LogsState state;
        state.logs = { logLine(LogLevel::info, u"a"_s), logLine(LogLevel::info, u"b Err"_s),
            logLine(LogLevel::error, u"c"_s), logLine(LogLevel::warning, u"d"_s) };
        state.keywords = keywords;
        state.query = query;
        QStringList payloads;
        for (const Log& log : filteredLogs(state))
            payloads << log.payload;
        QCOMPARE(payloads, shown);
    }

    void connectionsFilter_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("everything") << QStringList {} << u""_s << QStringList { u"h1"_s, u"h2"_s, u"h3"_s };
        QTest::newRow("chain keyword is exact") << QStringList { u"DIRECT"_s } << u""_s << QStringList { u"h1"_s };
        QTest::newRow("process keyword") << QStringList { u"Safari"_s } << u""_s << QStringList { u"h2"_s };
        // Surrounding blanks: host and others use the trimmed query, the destination IP the typed one.
        QTest::newRow("padded query") << QStringList {} << u" 10.0 "_s << QStringList { u"h3"_s };
        QTest::newRow("destination IP, typed query") << QStringList {} << u"10.0"_s << QStringList { u"h1"_s, u"h3"_s };
        QTest::newRow("chains joined") << QStringList {} << u"hk 01proxy"_s << QStringList { u"h2"_s };
        QTest::newRow("process, case-insensitive") << QStringList {} << u"SAFARI"_s << QStringList { u"h2"_s };
    }
    void connectionsFilter()
    {
        QFETCH(QStringList, keywords);
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        TrackerInfosState state;
        state.trackerInfos = { connection(u""_s, u"10.0.0.2"_s, u"curl"_s, { u"DIRECT"_s }),
            connection(u"www.example.test"_s, u"203.0.113.7"_s, u"Safari"_s, { u"HK 01"_s, u"Proxy"_s }),
            connection(u"10.0.0.2"_s, u""_s, u""_s, { u"DIRECTLY"_s }) };
        state.trackerInfos[0].metadata.network = u"h1"_s;
        state.trackerInfos[1].metadata.network = u"h2"_s;
        state.trackerInfos[2].metadata.network = u"h3"_s;
        state.keywords = keywords;
        state.query = query;
        QStringList networks;
        for (const TrackerInfo& info : filteredTrackerInfos(state))
            networks << info.metadata.network;
        QCOMPARE(networks, shown);
    }

    void delayOrder()
    {
        QList<DelayState> delays;
        for (int delay : { 120, 0, -1, 35, -5 })
            delays << DelayState { delay, delay == 0 };
        std::stable_sort(
            delays.begin(), delays.end(), [](const DelayState& a, const DelayState& b) { return compareTo(a, b) < 0; });
        QList<int> order;
        for (const DelayState& state : delays)
            order << state.delay;
        QCOMPARE(order, (QList<int> { 35, 120, 0, -5, -1 }));
        QCOMPARE(compareTo(DelayState { 7, true }, DelayState { 7, false }), 0); // the group flag is not an order
    }

    void currentSelectedName_data()
    {
        QTest::addColumn<GroupType>("type");
        QTest::addColumn<std::optional<QString>>("now");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("url-test uses now") << GroupType::URLTest << std::optional(u"B"_s) << u"A"_s << u"B"_s;
        QTest::newRow("url-test, empty now") << GroupType::URLTest << std::optional(u""_s) << u"A"_s << u"A"_s;
        QTest::newRow("fallback, no now") << GroupType::Fallback << std::optional<QString>() << u"A"_s << u"A"_s;
        QTest::newRow("selector uses proposed") << GroupType::Selector << std::optional(u"B"_s) << u"A"_s << u"A"_s;
        QTest::newRow("selector, nothing") << GroupType::Selector << std::optional<QString>() << u""_s << u""_s;
        QTest::newRow("relay, no proposal") << GroupType::Relay << std::optional(u"B"_s) << u""_s << u"B"_s;
    }
    void currentSelectedName()
    {
        QFETCH(GroupType, type);
        QFETCH(std::optional<QString>, now);
        QFETCH(QString, proposed);
        QFETCH(QString, shown);
        Group group;
        group.type = type;
        group.now = now;
        QCOMPARE(getCurrentSelectedName(group, proposed), shown);
    }

    void connectionTexts_data()
    {
        QTest::addColumn<QString>("process");
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("desc");
        QTest::newRow("no uid") << u"Safari"_s << qint64(0) << u"h"_s << u"Safari"_s << u"tcp://h/10.0.0.2:443"_s;
        QTest::newRow("uid") << u"Safari"_s << qint64(501) << u""_s << u"Safari(501)"_s << u"tcp://10.0.0.2:443"_s;
        QTest::newRow("uid only") << u""_s << qint64(501) << u"10.0.0.2"_s << u"(501)"_s
                                  << u"tcp://10.0.0.2/10.0.0.2:443"_s;
    }
    void connectionTexts()
    {
        QFETCH(QString, process);
        QFETCH(qint64, uid);
        QFETCH(QString, host);
        QFETCH(QString, progress);
        QFETCH(QString, desc);
        TrackerInfo info = connection(host, u"10.0.0.2"_s, process, {});
        info.metadata.uid = uid;
        QCOMPARE(progressText(info), progress);
        QCOMPARE(trackerDesc(info), desc);
    }

    void trafficTexts()
    {
        QCOMPARE(trafficShowText(TrafficShow { u"1.2"_s, u"MB"_s }), u"1.2MB"_s);
        QCOMPARE(trafficDesc(Traffic { 1536, 1023 }), u"1.5KB \u2191 1023B \u2193"_s);
        QCOMPARE(trayTitle(Traffic { 1536, 0 }), u"2 KB/s \n 0 B/s"_s);
    }

    void lookups()
    {
        Group first;
        first.name = u"G"_s;
        first.icon = u"first"_s;
        Group second = first;
        second.icon = u"second"_s;
        QCOMPARE(getGroup({ first, second }, u"G"_s), first);
        QVERIFY(!getGroup({ first }, u"missing"_s));

        const QList<Script> scripts { script(1, u"a"_s), script(2, u"b"_s), script(2, u"c"_s) };
        QVERIFY(!getScript(scripts, std::nullopt));
        QVERIFY(!getScript(scripts, 3));
        QCOMPARE(getScript(scripts, 2)->label, u"b"_s);
    }

    void scriptFiles()
    {
        QTemporaryDir home;
        appPath().setHomeDirOverride(home.path());
        const Script created = Script::create(u"fix dns"_s);
        QVERIFY(created.id > 0);
        QCOMPARE(scriptPath(created), home.path() + u"/scripts/"_s + QString::number(created.id) + u".js"_s);
        QVERIFY(!scriptContent(created)); // no file yet: none, not ""

        const Script saved = saveScript(created, u"const main = (config) => config;"_s);
        QVERIFY(saved.lastUpdateTime >= created.lastUpdateTime);
        QCOMPARE(saved.id, created.id);
        QCOMPARE(scriptContent(saved), u"const main = (config) => config;"_s);
        saveScript(saved, QString());
        QCOMPARE(scriptContent(saved), QString()); // an empty file is "" rather than none
        QFile::remove(scriptPath(saved));
        QVERIFY(!scriptContent(saved));
    }

    void navigationIndex()
    {
        NavigationItem dashboard;
        dashboard.label = PageLabel::dashboard;
        NavigationItem logs;
        logs.label = PageLabel::logs;
        const QList<NavigationItem> items { dashboard, logs, logs };
        QCOMPARE(NavigationState::make(PageLabel::logs, items, ViewMode::desktop, std::nullopt).currentIndex, 2);
        QCOMPARE(NavigationState::make(PageLabel::plans, items, ViewMode::desktop, std::nullopt).currentIndex, 0);
    }

    void equalStatesDoNotDiffer()
    {
        // Records built from the same inputs are equal, so their watchers are not notified.
        const auto tray = [] {
            TrayState state;
            state.port = 7892;
            state.groups = { Group { GroupType::Selector, { Proxy { u"a"_s, u"ss"_s, {} } }, {}, {}, {}, {}, u"G"_s } };
            state.selectedMap.insert(u"G"_s, u"a"_s);
            return state;
        };
        QCOMPARE(tray(), tray());
        TrayState other = tray();
        other.selectedMap.insert(u"G"_s, u"b"_s);
        QVERIFY(!(other == tray()));

        // Callbacks compare by identity.
        const auto onSearch = std::make_shared<const AppBarSearchState::OnSearch>([](const QString&) {});
        QVERIFY((AppBarSearchState { onSearch, true, {} } == AppBarSearchState { onSearch, true, {} }));
        const auto sameCode = std::make_shared<const AppBarSearchState::OnSearch>([](const QString&) {});
        QVERIFY(!(AppBarSearchState { onSearch, true, {} } == AppBarSearchState { sameCode, true, {} }));

        AppState app;
        QCOMPARE(app, AppState {});
        app.logs.add(logLine(LogLevel::info, u"x"_s));
        QVERIFY(!(app == AppState {}));
        QCOMPARE(app.requests.maxLength(), 1000);
        QCOMPARE(app.traffics.maxLength(), 30);

        const CommonMessage message = CommonMessage::make(u"saved"_s);
        QCOMPARE(message.duration, std::chrono::milliseconds(3000));
        QVERIFY(message.id != CommonMessage::make(u"saved"_s).id);
        QCOMPARE((VM2<int, QString> { 1, u"x"_s }), (VM2<int, QString> { 1, u"x"_s }));
    }
};

KARVO_TEST_MAIN(TestViewState)
#include "tst_view_state.moc"
