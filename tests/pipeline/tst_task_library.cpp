#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/error.h"
#include "pipeline/task_library.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using json::Json;
using karvo::test::awaitTask;

namespace {

Proxy member(const QString& name, const QString& type = u"Shadowsocks"_s, std::optional<QString> now = std::nullopt)
{
    return Proxy { name, type, std::move(now) };
}

Group group(const QString& name, GroupType type, QList<Proxy> members, std::optional<QString> now = std::nullopt,
    std::optional<QString> testUrl = std::nullopt)
{
    Group g;
    g.name = name;
    g.type = type;
    g.all = std::move(members);
    g.now = std::move(now);
    g.testUrl = std::move(testUrl);
    return g;
}

QStringList names(const Group& g)
{
    QStringList out;
    for (const Proxy& p : g.all)
        out.append(p.name);
    return out;
}

const QString url = u"https://probe.test/204"_s;

} // namespace

class TaskLibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toGroupsKeepsCoreOrderAndKnownMembers()
    {
        ComputeGroupsState state;
        state.proxiesData.proxies = {
            { u"Auto"_s, Json::parse(R"({"name":"Auto","type":"URLTest","all":["b","ghost","a"],"now":"a"})") },
            { u"Main"_s, Json::parse(R"({"name":"Main","type":"Selector","all":["Auto","a"]})") },
            { u"a"_s, Json::parse(R"({"name":"a","type":"Shadowsocks"})") },
            { u"b"_s, Json::parse(R"({"name":"b","type":"Trojan"})") },
            { u"Chain"_s, Json::parse(R"({"name":"Chain","type":"Relay"})") },
        };
        // "GLOBAL-like" names without an entry, and plain proxies, are not groups.
        state.proxiesData.all = QStringList { u"Main"_s, u"missing"_s, u"a"_s, u"Auto"_s, u"Chain"_s };
        const QList<Group> groups = toGroups(state);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].name, u"Main"_s);
        QCOMPARE(names(groups[0]), (QStringList { u"Auto"_s, u"a"_s }));
        QCOMPARE(groups[0].all[0].now, std::optional<QString>(u"a"_s));
        QCOMPARE(groups[1].name, u"Auto"_s);
        QCOMPARE(names(groups[1]), (QStringList { u"b"_s, u"a"_s })); // "ghost" has no entry
        QCOMPARE(groups[2].name, u"Chain"_s);
        QVERIFY(groups[2].all.isEmpty()); // no "all" at all

        state.proxiesData.proxies.clear();
        QVERIFY(toGroups(state).isEmpty());
    }

    void toGroupsTaskRunsInWorkerAndReportsBadEntries()
    {
        ComputeGroupsState state;
        state.proxiesData.proxies = { { u"G"_s, Json::parse(R"({"type":"Selector","all":[]})") } }; // no name
        state.proxiesData.all = QStringList { u"G"_s };
        QVERIFY_THROWS_EXCEPTION(ReadError, awaitTask(toGroupsTask(state)));

        state.proxiesData.proxies = { { u"G"_s, Json::parse(R"({"name":"G","type":"Selector","all":[]})") } };
        QCOMPARE(awaitTask(toGroupsTask(state)).size(), 1);
    }

    void sortsMembers_data()
    {
        QTest::addColumn<int>("sortType");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none keeps the core's order")
            << int(ProxiesSortType::none) << QStringList { u"slow"_s, u"alpha"_s, u"Zed"_s, u"fast"_s, u"Inner"_s };
        QTest::newRow("name by code unit")
            << int(ProxiesSortType::name) << QStringList { u"Inner"_s, u"Zed"_s, u"alpha"_s, u"fast"_s, u"slow"_s };
        // Inner leads to X (40 ms) and beats fast (60 ms); untested then failed come last.
        QTest::newRow("delay") << int(ProxiesSortType::delay)
                               << QStringList { u"Inner"_s, u"fast"_s, u"slow"_s, u"alpha"_s, u"Zed"_s };
    }

    void sortsMembers()
    {
        QFETCH(int, sortType);
        QFETCH(QStringList, expected);
        const QList<Group> groups {
            group(u"Main"_s, GroupType::Selector,
                { member(u"slow"_s), member(u"alpha"_s), member(u"Zed"_s), member(u"fast"_s),
                    member(u"Inner"_s, u"Selector"_s, u"X"_s) },
                std::nullopt, u"  "_s),
            group(u"Inner"_s, GroupType::Selector, { member(u"X"_s), member(u"Y"_s) }, u"X"_s),
        };
        DelayMap delays;
        delays[url]
            = { { u"slow"_s, 80 }, { u"fast"_s, 60 }, { u"X"_s, 40 }, { u"Zed"_s, -1 }, { u"alpha"_s, std::nullopt } };
        const QList<Group> sorted = computeSort(groups, ProxiesSortType(sortType), delays, {}, u" "_s + url + u" "_s);
        QCOMPARE(sorted.size(), 2);
        QCOMPARE(names(sorted[0]), expected);
        QCOMPARE(sorted[0].name, u"Main"_s);
    }

    void resolvesSelections_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("selected"); // the user's choice for group "S"
        QTest::addColumn<QString>("proxyName");
        QTest::addColumn<bool>("isGroup");
        QTest::addColumn<QString>("testUrl");
        QTest::newRow("empty name") << QString() << QString() << QString() << false << QString();
        QTest::newRow("plain proxy") << u"B"_s << QString() << u"B"_s << true << QString();
        QTest::newRow("selector falls back to now") << u"S"_s << QString() << u"A"_s << true << QString();
        QTest::newRow("selector follows the choice") << u"S"_s << u"B"_s << u"B"_s << true << QString();
        QTest::newRow("url test ignores the choice") << u"U"_s << u"B"_s << u"A"_s << true << u"https://u.test"_s;
        QTest::newRow("nested through the url test") << u"Top"_s << QString() << u"A"_s << true << u"https://u.test"_s;
        QTest::newRow("selection loop ends") << u"L1"_s << QString() << u"L1"_s << true << QString();
    }

    void resolvesSelections()
    {
        QFETCH(QString, start);
        QFETCH(QString, selected);
        QFETCH(QString, proxyName);
        QFETCH(bool, isGroup);
        QFETCH(QString, testUrl);
        const QList<Group> groups {
            group(u"Top"_s, GroupType::Selector, { member(u"U"_s, u"URLTest"_s) }, u"U"_s),
            group(u"S"_s, GroupType::Selector, { member(u"A"_s), member(u"B"_s) }, u"A"_s),
            group(u"U"_s, GroupType::URLTest, { member(u"A"_s), member(u"B"_s) }, u"A"_s, u"https://u.test"_s),
            group(u"L1"_s, GroupType::Selector, { member(u"L2"_s) }, u"L2"_s),
            group(u"L2"_s, GroupType::Selector, { member(u"L1"_s) }, u"L1"_s),
        };
        QMap<QString, QString> selectedMap;
        if (!selected.isEmpty()) {
            selectedMap[u"S"_s] = selected;
            selectedMap[u"U"_s] = selected;
        }
        const SelectedProxyState state = computeRealSelectedProxyState(start, groups, selectedMap);
        QCOMPARE(state.proxyName, proxyName);
        QCOMPARE(state.group, isGroup);
        QCOMPARE(state.testUrl.value_or(QString()), testUrl);
    }

    void delayUsesTheInnermostTestUrl()
    {
        const QList<Group> groups {
            group(u"U"_s, GroupType::URLTest, { member(u"A"_s) }, u"A"_s, u"https://u.test"_s),
        };
        DelayMap delays;
        delays[u"https://u.test"_s] = { { u"A"_s, 120 } };
        delays[url] = { { u"A"_s, 30 } };
        QCOMPARE(computeProxyDelayState(u"U"_s, url, groups, {}, delays), (DelayState { 120, true }));
        QCOMPARE(computeProxyDelayState(u"A"_s, url, groups, {}, delays), (DelayState { 30, true }));
        QCOMPARE(computeProxyDelayState(u"A"_s, u"https://other.test"_s, groups, {}, delays), (DelayState { 0, true }));
    }

    void encodesLogs()
    {
        QCOMPARE(awaitTask(encodeLogsTask({})), QString());
        const QList<Log> logs { Log { LogLevel::info, u"started"_s, u"2025-01-31 08:15:02"_s },
            Log { LogLevel::error, u"failed"_s, u"2025-01-31 08:15:03"_s } };
        QCOMPARE(awaitTask(encodeLogsTask(logs)),
            u"Log(logLevel: LogLevel.info, payload: started, dateTime: 2025-01-31 08:15:02)\n"
            "Log(logLevel: LogLevel.error, payload: failed, dateTime: 2025-01-31 08:15:03)"_s);
    }

    void decodesAndEncodesInWorkers()
    {
        const Json value = awaitTask(decodeJSONTask(u"{\"b\":1,\"a\":[true]}"_s));
        QCOMPARE(QString::fromStdString(value.dump()), u"{\"b\":1,\"a\":[true]}"_s); // order kept
        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(decodeJSONTask(u"{\"b\":"_s)));
        const Proxy proxy = awaitTask(decodeJSONTask<Proxy>(u"{\"name\":\"a\",\"type\":\"Direct\"}"_s));
        QCOMPARE(proxy.name, u"a"_s);
        QVERIFY_THROWS_EXCEPTION(ReadError, awaitTask(decodeJSONTask<Proxy>(u"{\"name\":\"a\"}"_s)));
        QCOMPARE(awaitTask(encodeYamlTask(Json::parse(R"({"mode":"rule","true":{}})"))),
            u"mode: \"rule\"\n\"true\": {}\n"_s);
        QCOMPARE(awaitTask(encodeYamlTask(member(u"a"_s))), u"name: \"a\"\ntype: \"Shadowsocks\"\nnow: null\n"_s);
    }

    void findsOrphanedFiles()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const ShakingDirectories dirs { home.filePath(u"profiles"_s), home.filePath(u"profiles/providers"_s),
            home.filePath(u"scripts"_s) };
        const auto touch = [&](const QString& relative) {
            QDir().mkpath(QFileInfo(home.filePath(relative)).path());
            QFile file(home.filePath(relative));
            QVERIFY(file.open(QIODevice::WriteOnly));
        };
        touch(u"profiles/11.yaml"_s);
        touch(u"profiles/12.yaml"_s);
        touch(u"profiles/readme.txt"_s);
        touch(u"profiles/.DS_Store"_s);
        touch(u"profiles/providers/11/proxies/abc"_s); // inside a folder: never collected
        touch(u"profiles/providers/12.yaml"_s);
        QVERIFY(QDir().mkpath(home.filePath(u"profiles/providers/99"_s)));
        // Links are not plain files: never collected, whether they point at a file or a folder.
        QVERIFY(QFile::link(home.filePath(u"profiles/12.yaml"_s), home.filePath(u"profiles/14.yaml"_s)));
        QVERIFY(QFile::link(home.path(), home.filePath(u"profiles/15.d"_s)));
        // No scripts folder at all: nothing from there, and no error.
        const QStringList found = shakingProfile(dirs, { 11 }, { 5 });
        QStringList relative;
        for (const QString& path : found)
            relative.append(QDir(home.path()).relativeFilePath(path));
        relative.sort();
        QCOMPARE(relative,
            (QStringList { u"profiles/.DS_Store"_s, u"profiles/12.yaml"_s, u"profiles/providers/12.yaml"_s,
                u"profiles/readme.txt"_s }));
    }
};

KARVO_TEST_MAIN(TaskLibraryTest)
#include "tst_task_library.moc"
