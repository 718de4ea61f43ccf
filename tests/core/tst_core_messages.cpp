#include <QTest>

#include <QRegularExpression>

#include "core/core_event_manager.h"
#include "core/core_messages.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

// Records the providers named by "loaded" events; `onLoaded` may act on the manager.
struct LoadedListener : CoreEventListener
{
    QStringList names;
    std::function<void(const QString&)> onEach;
    void onLog(const Log&) override { }
    void onDelay(const Delay&) override { }
    void onRequest(const TrackerInfo&) override { }
    void onLoaded(const QString& name) override
    {
        names << name;
        if (onEach)
            onEach(name);
    }
    void onCrash(const QString&) override { }
};

CoreEvent loaded(const QString& name)
{
    return CoreEvent { CoreEventType::loaded, Json(name.toStdString()) };
}

} // namespace

class TestCoreMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actionsKeepTheirKeyOrder_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("no data is written as null") << int(ActionMethod::getIsInit) << QByteArray("null")
                                                    << QByteArray(R"({"method":"getIsInit","data":null,"id":"i"})");
        QTest::newRow("a record travels as its JSON text")
            << int(ActionMethod::changeProxy) << json::dump(jsonText(ChangeProxyParams { u"G"_s, u"香港"_s }))
            << QByteArray("{\"method\":\"changeProxy\",\"data\":\"{\\\"group-name\\\":\\\"G\\\",\\\"proxy-name\\\":"
                          "\\\"香港\\\"}\",\"id\":\"i\"}");
        QTest::newRow("a latency test is a plain object's text")
            << int(ActionMethod::asyncTestDelay)
            << json::dump(json::dump(delayTestRequest(u"p"_s, u"u"_s)).toStdString())
            << QByteArray("{\"method\":\"asyncTestDelay\",\"data\":\"{\\\"proxy-name\\\":\\\"p\\\",\\\"timeout\\\":"
                          "5000,\\\"test-url\\\":\\\"u\\\"}\",\"id\":\"i\"}");
    }
    void actionsKeepTheirKeyOrder()
    {
        QFETCH(int, method);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, line);
        QCOMPARE(encodeAction(Action { ActionMethod(method), json::parse(data), u"i"_s }), line);
    }

    void paramsKeepTheirKeys()
    {
        UpdateParams update;
        update.mixedPort = 7892;
        update.externalController = ExternalControllerStatus::open;
        const Json written = json::toJson(update);
        QStringList keys;
        for (const auto& [key, value] : written.items())
            keys << json::qstr(key);
        QCOMPARE(keys,
            QStringList({ u"tun"_s, u"mixed-port"_s, u"allow-lan"_s, u"find-process-mode"_s, u"mode"_s, u"log-level"_s,
                u"ipv6"_s, u"tcp-concurrent"_s, u"external-controller"_s, u"unified-delay"_s }));
        QVERIFY(written["external-controller"] == Json("127.0.0.1:9090"));
        UpdateParams changed;
        changed.tun.enable = true;
        changed.mixedPort = 7001;
        changed.allowLan = true;
        changed.findProcessMode = FindProcessMode::off;
        changed.mode = Mode::global;
        changed.logLevel = LogLevel::debug;
        changed.ipv6 = true;
        changed.tcpConcurrent = true;
        changed.unifiedDelay = true;
        QCOMPARE(json::dump(json::toJson(changed)),
            QByteArray(R"({"tun":{"enable":true,"device":"Velto","auto-route":false,"stack":"mixed",)"
                       R"("dns-hijack":["any:53"],"route-address":[]},"mixed-port":7001,"allow-lan":true,)"
                       R"("find-process-mode":"off","mode":"global","log-level":"debug","ipv6":true,)"
                       R"("tcp-concurrent":true,"external-controller":"","unified-delay":true})"));
        QCOMPARE(json::dump(json::toJson(InitParams { u"/h"_s, 14 })), QByteArray(R"({"home-dir":"/h","version":14})"));
        QCOMPARE(json::dump(json::toJson(SetupParams { { { u"G"_s, u"a"_s } }, u"t"_s })),
            QByteArray(R"({"selected-map":{"G":"a"},"test-url":"t"})"));
        QCOMPARE(
            json::describe(ChangeProxyParams { u"g"_s, u"p"_s }), u"ChangeProxyParams(group-name: g, proxy-name: p)"_s);
    }

    void requestIds()
    {
        const QString id = makeRequestId(ActionMethod::getProxies);
        QVERIFY2(QRegularExpression(u"^getProxies#\\d{16}[a-z]{8}$"_s).match(id).hasMatch(), qPrintable(id));
        QVERIFY(makeRequestId(ActionMethod::getProxies) != id);
    }

    void readingReplies_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("code");
        QTest::newRow("no code counts as success")
            << QByteArray(R"({"method":"getIsInit","id":"a","data":true})") << true << u"a"_s << 0;
        QTest::newRow("error code, white space around")
            << QByteArray(" {\"method\":\"getConfig\",\"id\":\"b\",\"data\":\"x\",\"code\":-1}\r") << true << u"b"_s
            << -1;
        QTest::newRow("event") << QByteArray(R"({"method":"message","id":"","data":{"type":"loaded","data":"p"}})")
                               << true << QString() << 0;
        QTest::newRow("not JSON") << QByteArray("{nope") << false << QString() << 0;
        QTest::newRow("not an object") << QByteArray("[1]") << false << QString() << 0;
        QTest::newRow("unknown method") << QByteArray(R"({"method":"fly","id":"a"})") << false << QString() << 0;
        QTest::newRow("no method") << QByteArray(R"({"id":"a","data":1})") << false << QString() << 0;
        QTest::newRow("unknown code") << QByteArray(R"({"method":"getIsInit","id":"a","code":2})") << false << QString()
                                      << 0;
    }
    void readingReplies()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, readable);
        QFETCH(QString, id);
        QFETCH(int, code);
        try {
            const ActionResult result = decodeActionResult(line);
            QVERIFY(readable);
            QCOMPARE(result.id.value_or(u"-"_s), id);
            QCOMPARE(result.code == ResultType::success ? 0 : -1, code);
        } catch (const ReadError&) {
            QVERIFY(!readable);
        }
    }

    void eventsAndReplyOutcomes()
    {
        const ActionResult event
            = decodeActionResult(QByteArray(R"({"method":"message","id":"","data":{"type":"loaded","data":"p"}})"));
        const auto coreEvent = json::fromJson<CoreEvent>(event.data);
        QCOMPARE(coreEvent.type, CoreEventType::loaded);
        QVERIFY(coreEvent.data == Json("p"));
        QVERIFY_THROWS_EXCEPTION(ReadError, json::fromJson<CoreEvent>(Json::parse(R"({"type":"boom"})")));

        const auto failed
            = toResult(decodeActionResult(QByteArray(R"({"method":"getConfig","id":"b","data":"x","code":-1})")));
        QCOMPARE(failed.type, ResultType::error);
        QCOMPARE(failed.message, u"x"_s);
        QVERIFY(!failed.data);
        const auto parsed
            = toResult(decodeActionResult(QByteArray(R"({"method":"getConfig","id":"b","data":{"a":1}})")));
        QVERIFY(parsed.isSuccess());
        QVERIFY(*parsed.data == Json::parse(R"({"a":1})"));
    }

    // Events reach the listeners after the sender has returned, in the order sent, however many
    // come at once; one sent while they are delivered follows them; disposing drops the rest.
    void eventsAreDeliveredInOrderAfterTheSender()
    {
        CoreEventManager events;
        LoadedListener listener;
        events.addListener(&listener);
        listener.onEach = [&](const QString& name) {
            if (name == u"b"_s)
                events.sendEvent(loaded(u"from b"_s));
        };
        for (const QString& name : { u"a"_s, u"b"_s, u"c"_s })
            events.sendEvent(loaded(name));
        QVERIFY(listener.names.isEmpty());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(listener.names, QStringList({ u"a"_s, u"b"_s, u"c"_s, u"from b"_s }));

        listener.names.clear();
        listener.onEach = [&](const QString&) { events.dispose(); };
        events.sendEvent(loaded(u"d"_s));
        events.sendEvent(loaded(u"e"_s));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(listener.names, QStringList { u"d"_s });
    }

    void replyRecords()
    {
        const auto delay = json::fromJson<Delay>(Json::parse(R"({"name":"p","url":"u","value":12.7})"));
        QCOMPARE(delay.value, std::optional<int>(12));
        QCOMPARE(json::fromJson<Delay>(Json::parse(R"({"name":"p","url":"u"})")).value, std::nullopt);
        QVERIFY_THROWS_EXCEPTION(ReadError, json::fromJson<Delay>(Json::parse(R"({"url":"u","value":1})")));

        const auto info = subscriptionInfoFormCore(Json::parse(R"({"Total":10.9})"));
        QVERIFY(info);
        QCOMPARE(info->total, 10);
        QCOMPARE(info->upload + info->download + info->expire, 0);
        QVERIFY(!subscriptionInfoFormCore(Json()));
        // Figures beyond the integer range keep their sign instead of wrapping round to -1.
        const auto huge = subscriptionInfoFormCore(
            Json::parse(R"({"Upload":18446744073709551615,"Download":1e30,"Total":-1e30,"Expire":-3.5})"));
        QVERIFY(huge);
        QCOMPARE(huge->upload, std::numeric_limits<qint64>::max());
        QCOMPARE(huge->download, std::numeric_limits<qint64>::max());
        QCOMPARE(huge->total, std::numeric_limits<qint64>::min());
        QCOMPARE(huge->expire, -3);

        const auto provider = json::fromJson<ExternalProvider>(Json::parse(
            R"({"name":"p","type":"Proxy","count":3.5,"subscription-info":{"Upload":1,"Download":2,"Total":3,"Expire":4},"vehicle-type":"HTTP","update-at":"2024-05-01T13:05:09Z"})"));
        QCOMPARE(provider.count, 3);
        QCOMPARE(provider.path, std::nullopt);
        QCOMPARE(provider.subscriptionInfo, std::optional<SubscriptionInfo>(SubscriptionInfo { 1, 2, 3, 4 }));
        QCOMPARE(provider.updateAt, QDateTime(QDate(2024, 5, 1), QTime(13, 5, 9), Qt::UTC));
        const Json written = json::toJson(provider);
        QVERIFY(written["subscription-info"] == Json::parse(R"({"upload":1,"download":2,"total":3,"expire":4})"));
        QVERIFY_THROWS_EXCEPTION(
            ReadError, json::fromJson<ExternalProvider>(Json::parse(R"({"name":"p","type":"Proxy","count":1})")));

        const auto proxies
            = json::fromJson<ProxiesData>(Json::parse(R"({"proxies":{"a":{"name":"a","type":"Direct"}},"all":["a"]})"));
        QCOMPARE(proxies.all, QStringList { u"a"_s });
        QVERIFY_THROWS_EXCEPTION(ReadError, json::fromJson<ProxiesData>(Json::parse(R"({"proxies":{}})")));
    }
};

KARVO_TEST_MAIN(TestCoreMessages)
#include "tst_core_messages.moc"
