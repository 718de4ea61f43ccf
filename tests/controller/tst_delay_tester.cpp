#include <map>

#include <QTest>

#include "await_task.h"
#include "common/future_ext.h"
#include "controller/delay_tester.h"
#include "controller_rig.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

// A core whose latency answers the test gives by hand, one call at a time.
struct ScriptedProbe
{
    struct Call
    {
        QString url;
        QString name;
        Completer<Delay> answer;
    };
    QList<Call> calls;

    DelayTester::Probe probe()
    {
        return [this](QString url, QString name) -> QCoro::Task<Delay> {
            Completer<Delay> answer;
            calls.append(Call { url, name, answer });
            co_return co_await answer.future();
        };
    }

    void answer(qsizetype index, std::optional<int> value)
    {
        calls[index].answer.complete(Delay { calls[index].name, calls[index].url, value });
    }
};

Proxy proxy(const QString& name, const QString& type = u"ss"_s)
{
    return Proxy { name, type, std::nullopt };
}

QList<Proxy> numbered(int count)
{
    QList<Proxy> proxies;
    for (int i = 0; i < count; ++i)
        proxies << proxy(u"node-%1"_s.arg(i));
    return proxies;
}

std::optional<int> stored(ProviderContainer& container, const QString& url, const QString& name)
{
    const DelayMap& map = container.app().delayDataSource.value();
    if (!map.contains(url) || !map[url].contains(name))
        return std::optional<int>(-999); // marks "nothing stored"
    return map[url][name];
}

constexpr auto appUrl = "https://probe.test/app";

} // namespace

class TestDelayTester : public QObject
{
    Q_OBJECT

private:
    ControllerRig _rig;
    ScriptedProbe _core;
    std::unique_ptr<DelayTester> _tester;

    ProviderContainer& container() { return *_rig.container; }

private Q_SLOTS:
    void init()
    {
        _rig.build();
        _rig.attach({});
        AppSettingProps settings;
        settings.testUrl = QString::fromUtf8(appUrl);
        container().settings().appSetting.setValue(settings);
        _core = ScriptedProbe {};
        _tester = std::make_unique<DelayTester>(*_rig.controller, _core.probe());
    }

    void cleanup()
    {
        _tester.reset();
        _rig.reset();
    }

    // Batches of at most 100, one after the other; each name once; a spinner from the moment
    // a proxy's own test starts; the counter bumped once at the end.
    void runsInBatchesOfAHundred()
    {
        QList<Proxy> proxies = numbered(250);
        proxies << proxy(u"node-3"_s) << proxy(u"node-249"_s);
        const int sortNum = container().app().sortNum.value();
        QList<bool> running;
        connect(_tester.get(), &DelayTester::runningChanged, this, [&running](bool value) { running << value; });

        bool done = false;
        auto run = [](DelayTester& tester, QList<Proxy> list, bool& flag) -> QCoro::Task<> {
            co_await tester.delayTest(std::move(list), std::nullopt);
            flag = true;
        };
        auto task = run(*_tester, proxies, done);

        const QString url = QString::fromUtf8(appUrl);
        QCOMPARE(_core.calls.size(), 100);
        QCOMPARE(_tester->inFlight(), 100);
        QVERIFY(_tester->isRunning());
        QCOMPARE(stored(container(), url, u"node-99"_s), std::optional<int>(0));
        QCOMPARE(stored(container(), url, u"node-100"_s), std::optional<int>(-999));
        for (qsizetype i = 0; i < 99; ++i)
            _core.answer(i, 100);
        QCOMPARE(_core.calls.size(), 100); // one of the first batch is still out
        QCOMPARE(stored(container(), url, u"node-0"_s), std::optional<int>(30));
        _core.answer(99, 100);
        QCOMPARE(_core.calls.size(), 200);
        QCOMPARE(_core.calls[100].name, u"node-100"_s);
        for (qsizetype i = 100; i < 200; ++i)
            _core.answer(i, 10);
        QCOMPARE(_core.calls.size(), 250);
        QCOMPARE(container().app().sortNum.value(), sortNum);
        for (qsizetype i = 200; i < 250; ++i)
            _core.answer(i, -1);

        QVERIFY(done);
        QCOMPARE(_core.calls.size(), 250);
        QCOMPARE(_tester->inFlight(), 0);
        QCOMPARE(container().app().sortNum.value(), sortNum + 1);
        QCOMPARE(running, (QList<bool> { true, false }));
        QCOMPARE(stored(container(), url, u"node-150"_s), std::optional<int>(3));
        QCOMPARE(stored(container(), url, u"node-249"_s), std::optional<int>(-1));
        for (const ScriptedProbe::Call& call : std::as_const(_core.calls))
            QCOMPARE(call.url, url);
    }

    void emptyListStillBumpsTheCounter()
    {
        const int sortNum = container().app().sortNum.value();
        karvo::test::awaitTask(_tester->delayTest({}, std::nullopt));
        QVERIFY(_core.calls.isEmpty());
        QCOMPARE(container().app().sortNum.value(), sortNum + 1);
        QVERIFY(!_tester->isRunning());
    }

    // Whatever goes wrong with one test, that proxy ends up "Timeout" (or a real value) and
    // the run goes on to its later batches and to the counter.
    void failedTestsEndTheirCards_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("error reply (throws)") << 0 << std::optional<int>(-1);
        QTest::newRow("answer without a value") << 1 << std::optional<int>(-1);
        QTest::newRow("answer of 0 ms") << 2 << std::optional<int>(1);
        QTest::newRow("answer for another proxy") << 3 << std::optional<int>(6);
    }

    void failedTestsEndTheirCards()
    {
        QFETCH(int, kind);
        QFETCH(std::optional<int>, expected);
        const int sortNum = container().app().sortNum.value();
        const QString url = QString::fromUtf8(appUrl);
        auto task = _tester->delayTest(numbered(101), std::nullopt);
        QCOMPARE(_core.calls.size(), 100);
        ScriptedProbe::Call& bad = _core.calls[7];
        switch (kind) {
        case 0:
            bad.answer.completeError(std::make_exception_ptr(std::runtime_error("unreadable reply")));
            break;
        case 1:
            _core.answer(7, std::nullopt);
            break;
        case 2:
            _core.answer(7, 0);
            break;
        default:
            bad.answer.complete(Delay { u"someone-else"_s, u"http://elsewhere/"_s, 20 });
            break;
        }
        for (qsizetype i = 0; i < 100; ++i)
            if (i != 7)
                _core.answer(i, 50);
        QCOMPARE(_core.calls.size(), 101);
        _core.answer(100, 50);
        karvo::test::awaitTask(std::move(task));
        QCOMPARE(stored(container(), url, u"node-7"_s), expected);
        QCOMPARE(stored(container(), url, u"node-100"_s), std::optional<int>(15));
        QCOMPARE(container().app().sortNum.value(), sortNum + 1);
        QVERIFY(!container().app().delayDataSource.value()[url].contains(u"someone-else"_s));
    }

    // An entry that is a group is tested as the proxy it really uses, with that group's test
    // URL; an empty name is not tested at all.
    void testsTheProxyReallyInUse_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<std::optional<QString>>("testUrl");
        QTest::addColumn<QString>("appTestUrl");
        QTest::addColumn<QString>("testedName"); // empty: nothing is tested
        QTest::addColumn<QString>("testedUrl");

        QTest::newRow("plain proxy, given URL") << u"hk"_s << std::optional<QString>(u" http://given/ "_s)
                                                << QString::fromUtf8(appUrl) << u"hk"_s << u"http://given/"_s;
        QTest::newRow("blank URL: the application's")
            << u"hk"_s << std::optional<QString>(u"  "_s) << QString::fromUtf8(appUrl) << u"hk"_s
            << QString::fromUtf8(appUrl);
        QTest::newRow("no URL anywhere: empty")
            << u"hk"_s << std::optional<QString>() << QString() << u"hk"_s << QString();
        QTest::newRow("group entry: its choice and its URL")
            << u"Auto"_s << std::optional<QString>(u"http://given/"_s) << QString::fromUtf8(appUrl) << u"us"_s
            << u"http://auto.test/"_s;
        QTest::newRow("group without a choice: the group itself")
            << u"Empty"_s << std::optional<QString>() << QString::fromUtf8(appUrl) << u"Empty"_s
            << QString::fromUtf8(appUrl);
        QTest::newRow("no name: nothing")
            << QString() << std::optional<QString>() << QString::fromUtf8(appUrl) << QString() << QString();
    }

    void testsTheProxyReallyInUse()
    {
        QFETCH(QString, entry);
        QFETCH(std::optional<QString>, testUrl);
        QFETCH(QString, appTestUrl);
        QFETCH(QString, testedName);
        QFETCH(QString, testedUrl);

        AppSettingProps settings;
        settings.testUrl = appTestUrl;
        container().settings().appSetting.setValue(settings);
        Group automatic;
        automatic.type = GroupType::URLTest;
        automatic.name = u"Auto"_s;
        automatic.now = u"us"_s;
        automatic.testUrl = u"http://auto.test/"_s;
        automatic.all = { proxy(u"hk"_s), proxy(u"us"_s) };
        Group empty;
        empty.name = u"Empty"_s;
        Group top;
        top.name = u"Proxy"_s;
        top.all = { proxy(u"Auto"_s, u"URLTest"_s), proxy(u"Empty"_s, u"Selector"_s), proxy(u"hk"_s) };
        container().app().groups.setValue({ top, automatic, empty });

        const int sortNum = container().app().sortNum.value();
        auto task = _tester->proxyDelayTest(proxy(entry), testUrl);
        if (testedName.isEmpty()) {
            karvo::test::awaitTask(std::move(task));
            QVERIFY(_core.calls.isEmpty());
            QVERIFY(container().app().delayDataSource.value().isEmpty());
            return;
        }
        QCOMPARE(_core.calls.size(), 1);
        QCOMPARE(_core.calls[0].name, testedName);
        QCOMPARE(_core.calls[0].url, testedUrl);
        QCOMPARE(stored(container(), testedUrl, testedName), std::optional<int>(0));
        _core.answer(0, 200);
        karvo::test::awaitTask(std::move(task));
        QCOMPARE(stored(container(), testedUrl, testedName), std::optional<int>(60));
        // A single proxy's test leaves the order of the lists alone.
        QCOMPARE(container().app().sortNum.value(), sortNum);
    }
};

KARVO_TEST_MAIN(TestDelayTester)
#include "tst_delay_tester.moc"
