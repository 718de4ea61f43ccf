#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/debouncer.h"
#include "controller/app_controller.h"
#include "controller/delay_tester.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "core_home.h"
#include "fake_messages.h"
#include "pipeline/config_encrypt.h"
#include "platform/app_path.h"
#include "providers/provider_container.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using karvo::test::awaitTask;

namespace {
constexpr int proxyCount = 1000;
constexpr auto testUrl = "http://test.invalid/";
} // namespace

// Latency runs over a thousand proxies against the stand-in core, over a real socket: even
// proxies point at an open port, odd ones at a closed one.
class TestDelayTesterCore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    QTcpServer _open;
    // Bound but never listening: connections to its port are refused, and while it is held no
    // other process can take the port and answer them.
    QTcpSocket _closed;
    quint16 _closedPort = 0;
    int _run = 0;

    std::unique_ptr<CoreEventManager> _events;
    std::unique_ptr<CoreService> _service;
    std::unique_ptr<CoreController> _core;
    std::unique_ptr<GlobalState> _state;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<Debouncer> _debouncer;
    std::unique_ptr<AppController> _controller;

    QString profileText() const
    {
        QString text = u"mixed-port: 7892\nproxies:\n"_s;
        QStringList names;
        for (int i = 0; i < proxyCount; ++i) {
            const QString name = u"node-%1"_s.arg(i);
            names << name;
            text += u"  - {name: %1, type: ss, server: 127.0.0.1, port: %2, cipher: none}\n"_s.arg(name).arg(
                i % 2 == 0 ? _open.serverPort() : _closedPort);
        }
        text += u"proxy-groups:\n  - {name: Proxy, type: select, proxies: [%1]}\nrules:\n  - MATCH,Proxy\n"_s.arg(
            names.join(u", "_s));
        return text;
    }

    void useFaults(const QByteArray& faults)
    {
        if (faults.isEmpty()) {
            qunsetenv("KARVO_CORE_FAULTS");
            return;
        }
        const QString path = _home.filePath(u"faults-%1.json"_s.arg(_run));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(faults);
        file.close();
        qputenv("KARVO_CORE_FAULTS", path.toUtf8());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.path());
        _open.setListenBacklogSize(1024);
        _open.setMaxPendingConnections(1024);
        QVERIFY(_open.listen(QHostAddress::LocalHost));
        connect(&_open, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _open.nextPendingConnection())
                socket->deleteLater();
        });
        QVERIFY(_closed.bind(QHostAddress::LocalHost, 0));
        _closedPort = _closed.localPort();
        QVERIFY(test::writeCoreGeoFiles(_home.path()));
        QFile config(appPath().configFilePath());
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(encryptConfig(profileText()).toLatin1());
    }

    void cleanup()
    {
        qunsetenv("KARVO_CORE_FAULTS");
        if (_service)
            awaitTask(_service->destroy());
        _controller.reset();
        _debouncer.reset();
        _container.reset();
        _state.reset();
        _core.reset();
        _service.reset();
        _events.reset();
    }

    // Never more than a hundred tests wait on the core, and every proxy ends with a value or
    // "Timeout" (never the running 0), whatever the core does mid-run.
    void thousandProxies_data()
    {
        QTest::addColumn<QByteArray>("faults");
        // Proxies with a measured value: at least, at most.
        QTest::addColumn<int>("answeredMin");
        QTest::addColumn<int>("answeredMax");
        QTest::newRow("clean run") << QByteArray() << proxyCount / 2 << proxyCount / 2;
        QTest::newRow("error replies from the 151st test on")
            << QByteArray(R"({"asyncTestDelay":{"code":-1,"data":"test failed","after":150}})") << 75 << 75;
        // The third batch's tests before the drop may or may not get their answer out.
        QTest::newRow("connection dropped at the 251st test")
            << QByteArray(R"({"asyncTestDelay":{"drop":true,"after":250}})") << 100 << 125;
    }

    void thousandProxies()
    {
        QFETCH(QByteArray, faults);
        QFETCH(int, answeredMin);
        QFETCH(int, answeredMax);
        ++_run;
        useFaults(faults);
        _events = std::make_unique<CoreEventManager>();
        _service = std::make_unique<CoreService>(_home.filePath(u"core-%1.sock"_s.arg(_run)),
            qEnvironmentVariable("KARVO_BIN_DIR") + u"/KarvoCore"_s, *_events);
        // Only the connection wait is meant to run out (after the drop, each later test waits
        // for a connection that never returns); replies get all the time a loaded machine or a
        // sanitizer build needs, so a slow answer is never counted as a timeout.
        CoreTimeouts timeouts;
        timeouts.connect = 300ms;
        timeouts.reply = 30s;
        timeouts.delayTest = 30s;
        _service->setTimeouts(timeouts);
        _core = std::make_unique<CoreController>(*_service);
        QCOMPARE(awaitTask(_core->preload()), QString());
        QVERIFY(awaitTask(_core->init(14)));
        QCOMPARE(awaitTask(_core->setupConfig(SetupParams {})), QString());

        _state = std::make_unique<GlobalState>();
        _state->setCoreController(_core.get());
        _state->setMessages(std::make_shared<FakeMessages>());
        _container = std::make_unique<ProviderContainer>();
        _debouncer = std::make_unique<Debouncer>();
        _controller = std::make_unique<AppController>(*_core, *_state, *_debouncer);
        _controller->bind(*_container);
        AppSettingProps settings;
        settings.testUrl = QString::fromUtf8(testUrl);
        _container->settings().appSetting.setValue(settings);

        int inFlight = 0;
        int peak = 0;
        CoreController* core = _core.get();
        DelayTester tester(*_controller, [&inFlight, &peak, core](QString url, QString name) -> QCoro::Task<Delay> {
            peak = std::max(peak, ++inFlight);
            const auto done = qScopeGuard([&inFlight] { --inFlight; });
            co_return co_await core->getDelay(std::move(url), std::move(name));
        });

        QList<Proxy> proxies;
        for (int i = 0; i < proxyCount; ++i)
            proxies << Proxy { u"node-%1"_s.arg(i), u"Shadowsocks"_s, std::nullopt };
        const int sortNum = _container->app().sortNum.value();
        awaitTask(tester.delayTest(proxies, std::nullopt), 60'000);

        QCOMPARE(peak, int(DelayTester::maxInFlight));
        QCOMPARE(inFlight, 0);
        QCOMPARE(_container->app().sortNum.value(), sortNum + 1);
        const auto stored = _container->app().delayDataSource.value().value(QString::fromUtf8(testUrl));
        QCOMPARE(stored.size(), proxyCount);
        int answered = 0;
        for (int i = 0; i < proxyCount; ++i) {
            const std::optional<int> value = stored.value(u"node-%1"_s.arg(i));
            QVERIFY2(value && *value != 0, qPrintable(u"node-%1 has no result"_s.arg(i)));
            if (i % 2 == 1)
                QCOMPARE(*value, -1);
            else if (*value > 0)
                ++answered;
        }
        QVERIFY2(answered >= answeredMin && answered <= answeredMax, qPrintable(QString::number(answered)));
    }
};

KARVO_TEST_MAIN(TestDelayTesterCore)
#include "tst_delay_tester_core.moc"
