#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <unistd.h>

#include "await_task.h"
#include "common/print.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_messages.h"
#include "core/core_service.h"
#include "pipeline/config_encrypt.h"
#include "platform/app_path.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct RecordingListener : CoreEventListener
{
    QList<Log> logs;
    QList<Delay> delays;
    QStringList loaded;
    QStringList crashes;

    void onLog(const Log& log) override { logs << log; }
    void onDelay(const Delay& delay) override { delays << delay; }
    void onRequest(const TrackerInfo&) override { }
    void onLoaded(const QString& providerName) override { loaded << providerName; }
    void onCrash(const QString& message) override { crashes << message; }
};

constexpr qint64 profileId = 7;

} // namespace

// The application's end of the core link against the stand-in core, over a real socket.
class TestCoreLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.filePath(u"home"_s));
        QVERIFY(QDir().mkpath(_home.filePath(u"assets"_s)));
        for (const QString& name : CoreController::geoFileNames()) {
            QFile asset(_home.filePath(u"assets/"_s + name));
            QVERIFY(asset.open(QIODevice::WriteOnly));
            asset.write(name.toUtf8());
        }
        QVERIFY(_proxyServer.listen(QHostAddress::LocalHost));
        // Bound but never listening, and not shared: connections to its port are refused, and
        // no other process can take the port and answer them while the test holds it.
        QVERIFY(_closed.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
        _closedPort = _closed.localPort();

        QVERIFY(QDir().mkpath(QFileInfo(appPath().getProfilePath(profileId)).path()));
        QFile profile(appPath().getProfilePath(profileId));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write(profileText().toUtf8());
        profile.close();
        QFile config(appPath().configFilePath());
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(encryptConfig(profileText()).toLatin1());

        commonPrint().setAppLogSink(
            [this](const QString& line, LogLevel level) { _logLines << std::make_pair(line, level); });
    }

    void cleanupTestCase() { commonPrint().setAppLogSink({}); }

    void init()
    {
        _logLines.clear();
        qunsetenv("KARVO_CORE_FAULTS");
        _events = std::make_unique<CoreEventManager>();
        _events->addListener(&_listener);
        _listener = RecordingListener {};
        _socketPath = _home.filePath(u"core-%1.sock"_s.arg(++_run));
        _service = std::make_unique<CoreService>(
            _socketPath, qEnvironmentVariable("KARVO_BIN_DIR") + u"/KarvoCore"_s, *_events);
        CoreTimeouts timeouts;
        timeouts.connect = 2s;
        timeouts.reply = 5s;
        _service->setTimeouts(timeouts);
        _controller = std::make_unique<CoreController>(*_service);
        _controller->setGeoAssetDir(_home.filePath(u"assets"_s));
    }

    void cleanup()
    {
        if (_service)
            test::awaitTask(_service->destroy());
        QVERIFY(!QFile::exists(_socketPath));
        _controller.reset();
        _service.reset();
        _events.reset();
    }

    void everyCommandRoundTrips()
    {
        QVERIFY(!_controller->isCompleted());
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(_controller->isCompleted());
        QCOMPARE(QFile::permissions(_socketPath)
                & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::Permissions());

        QCOMPARE(test::awaitTask(_controller->isInit()), false);
        QCOMPARE(test::awaitTask(_controller->init(14)), true);
        QCOMPARE(test::awaitTask(_controller->isInit()), true);

        const QString profile = appPath().getProfilePath(profileId);
        QCOMPARE(test::awaitTask(_controller->validateConfig(profile)), QString());
        QVERIFY(!test::awaitTask(_controller->validateConfig(profile + u".missing"_s)).isEmpty());
        const Json config = test::awaitTask(_controller->getConfig(profileId));
        QVERIFY(!config.contains("rule"));
        QVERIFY(config["rules"] == Json::parse(R"(["MATCH,Proxy"])"));
        QVERIFY(config["mixed-port"] == Json(7892));

        bool hookRan = false;
        SetupParams setup;
        setup.selectedMap = { { u"Proxy"_s, u"slow"_s } };
        setup.testUrl = u"http://test.invalid/"_s;
        auto setupTask = _controller->setupConfig(setup, [&] { hookRan = true; });
        QVERIFY(hookRan && !setupTask.isReady());
        QCOMPARE(test::awaitTask(std::move(setupTask)), QString());

        ProxiesData proxies = test::awaitTask(_controller->getProxies());
        QCOMPARE(proxies.all.first(), u"Proxy"_s);
        QVERIFY(proxies.all.contains(u"GLOBAL"_s) && proxies.all.contains(u"DIRECT"_s));
        QVERIFY(proxies.proxies[u"Proxy"_s]["now"] == Json("slow"));
        QVERIFY(proxies.proxies[u"GLOBAL"_s]["type"] == Json("Selector"));

        QCOMPARE(test::awaitTask(_controller->changeProxy(ChangeProxyParams { u"Proxy"_s, u"fast"_s })), QString());
        proxies = test::awaitTask(_controller->getProxies());
        QVERIFY(proxies.proxies[u"Proxy"_s]["now"] == Json("fast"));

        QCOMPARE(test::awaitTask(_controller->updateConfig(UpdateParams {})), QString());
        QCOMPARE(
            test::awaitTask(_controller->updateGeoData(UpdateGeoDataParams { u"GeoIp"_s, u"GEOIP.dat"_s })), QString());
        QVERIFY(test::awaitTask(_controller->getTraffic(true)) == Traffic {});
        QVERIFY(test::awaitTask(_controller->getTotalTraffic(false)) == Traffic {});
        QVERIFY(test::awaitTask(_controller->getConnections()).isEmpty());
        const QList<ExternalProvider> providers = test::awaitTask(_controller->getExternalProviders());
        QCOMPARE(providers.size(), 1);
        QCOMPARE(providers.first().name, u"remote"_s);
        QCOMPARE(test::awaitTask(_controller->getExternalProvider(u"remote"_s))->vehicleType, u"HTTP"_s);
        QVERIFY(!test::awaitTask(_controller->getExternalProvider(u"unknown"_s)));

        const Delay reachable = test::awaitTask(_controller->getDelay(u"http://t/"_s, u"fast"_s));
        QCOMPARE(reachable.name, u"fast"_s);
        QCOMPARE(reachable.url, u"http://t/"_s);
        QVERIFY(reachable.value.value_or(-1) > 0);
        QCOMPARE(test::awaitTask(_controller->getDelay(u"http://t/"_s, u"slow"_s)).value, std::optional<int>(-1));

        QCOMPARE(test::awaitTask(_controller->startListener()), true);
        QCOMPARE(test::awaitTask(_controller->stopListener()), true);
        QCOMPARE(test::awaitTask(_service->closeConnections()), true);
        QCOMPARE(test::awaitTask(_service->resetConnections()), true);
        QCOMPARE(test::awaitTask(_service->closeConnection(u"c1"_s)), true);
        _controller->resetTraffic();

        const QString doomed = _home.filePath(u"doomed.txt"_s);
        QFile(doomed).open(QIODevice::WriteOnly);
        QCOMPARE(test::awaitTask(_controller->deleteFile(doomed)), QString());
        QVERIFY(!QFile::exists(doomed));
        // A link goes itself; what it points at stays.
        QTemporaryDir outside;
        QFile(outside.filePath(u"keep.txt"_s)).open(QIODevice::WriteOnly);
        const QString link = _home.filePath(u"linked"_s);
        QVERIFY(QFile::link(outside.path(), link));
        QCOMPARE(test::awaitTask(_controller->deleteFile(link)), QString());
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFile::exists(outside.filePath(u"keep.txt"_s)));
        // The pretended download writes the geo file into the home folder.
        QVERIFY(QFile::exists(QDir(appPath().homeDirPath()).filePath(u"GEOIP.dat"_s)));

        QVERIFY(_listener.crashes.isEmpty());
    }

    void eventsFollowTheSwitches()
    {
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(test::awaitTask(_controller->init(14)));
        // Switched off: results come back, events do not.
        QCOMPARE(test::awaitTask(_controller->setupConfig(SetupParams {})), QString());
        QVERIFY(test::awaitTask(_controller->getDelay(u"u"_s, u"fast"_s)).value.value_or(-1) > 0);
        QVERIFY(test::awaitTask(_controller->isInit()));

        _controller->startLog();
        QVERIFY(test::awaitTask(_controller->startListener()));
        QCOMPARE(test::awaitTask(_controller->setupConfig(SetupParams {})), QString());
        const Delay delay = test::awaitTask(_controller->getDelay(u"u"_s, u"fast"_s));
        QTRY_COMPARE(_listener.delays.size(), 1);
        QCOMPARE(_listener.delays.first(), delay);
        QCOMPARE(_listener.loaded, QStringList { u"remote"_s });
        QTRY_VERIFY(!_listener.logs.isEmpty());
        QCOMPARE(_listener.logs.first().payload, u"log stream started"_s);

        _controller->stopLog();
        QVERIFY(test::awaitTask(_controller->stopListener()));
        QCoreApplication::processEvents();
        const qsizetype logs = _listener.logs.size();
        QCOMPARE(test::awaitTask(_controller->setupConfig(SetupParams {})), QString());
        test::awaitTask(_controller->getDelay(u"u"_s, u"fast"_s));
        QVERIFY(test::awaitTask(_controller->isInit()));
        QCoreApplication::processEvents();
        QCOMPARE(_listener.logs.size(), logs);
        QCOMPARE(_listener.delays.size(), 1);
        QCOMPARE(_listener.loaded.size(), 1);
    }

    // Scripted faults and what each command gives for them.
    void faultsGiveTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("skippedLine");
        QTest::newRow("no reply: false") << QByteArray(R"({"getIsInit":{"noReply":true}})") << u"isInit"_s << u"false"_s
                                         << false;
        QTest::newRow("late reply: false")
            << QByteArray(R"({"getIsInit":{"delayMs":2000}})") << u"isInit"_s << u"false"_s << false;
        QTest::newRow("wrong data type: false")
            << QByteArray(R"({"getIsInit":{"data":"yes"}})") << u"isInit"_s << u"false"_s << false;
        QTest::newRow("oversized reply is skipped")
            << QByteArray(R"({"getIsInit":{"oversizedBytes":200000}})") << u"isInit"_s << u"false"_s << true;
        QTest::newRow("no reply to setup is an error")
            << QByteArray(R"({"setupConfig":{"noReply":true}})") << u"setupConfig"_s
            << u"KarvoCore did not answer setupConfig"_s << false;
        QTest::newRow("wrong type to validate is an error")
            << QByteArray(R"({"validateConfig":{"data":true}})") << u"validateConfig"_s
            << u"KarvoCore answered validateConfig with a boolean"_s << false;
        QTest::newRow("no reply to update is an error")
            << QByteArray(R"({"updateConfig":{"noReply":true}})") << u"updateConfig"_s
            << u"KarvoCore did not answer updateConfig"_s << false;
        QTest::newRow("no reply to getConfig throws")
            << QByteArray(R"({"getConfig":{"noReply":true}})") << u"getConfig"_s
            << u"throws: KarvoCore did not answer getConfig"_s << false;
        QTest::newRow("error reply to getConfig throws its message")
            << QByteArray(R"({"getConfig":{"code":-1,"data":"bad profile"}})") << u"getConfig"_s
            << u"throws: bad profile"_s << false;
        QTest::newRow("no reply to a latency test: -1")
            << QByteArray(R"({"asyncTestDelay":{"noReply":true}})") << u"getDelay"_s << u"fast -1"_s << false;
        QTest::newRow("no traffic reply: zero")
            << QByteArray(R"({"getTraffic":{"noReply":true}})") << u"getTraffic"_s << u"0 0"_s << false;
    }
    void faultsGiveTheDefaults()
    {
        QFETCH(QByteArray, faults);
        QFETCH(QString, command);
        QFETCH(QString, expected);
        QFETCH(bool, skippedLine);
        useFaults(faults);
        CoreTimeouts timeouts = _service->timeouts();
        timeouts.reply = 300ms;
        timeouts.delayTest = 300ms;
        timeouts.init = 300ms;
        _service->setTimeouts(timeouts);
        _service->setMaxLineLength(100000);
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(test::awaitTask(_controller->init(14)));

        QString actual;
        try {
            if (command == u"isInit"_s)
                actual = test::awaitTask(_controller->isInit()) ? u"true"_s : u"false"_s;
            else if (command == u"setupConfig"_s)
                actual = test::awaitTask(_controller->setupConfig(SetupParams {}));
            else if (command == u"validateConfig"_s)
                actual = test::awaitTask(_controller->validateConfig(appPath().getProfilePath(profileId)));
            else if (command == u"updateConfig"_s)
                actual = test::awaitTask(_controller->updateConfig(UpdateParams {}));
            else if (command == u"getConfig"_s)
                actual = QString::fromUtf8(json::dump(test::awaitTask(_controller->getConfig(profileId))));
            else if (command == u"getDelay"_s) {
                const Delay delay = test::awaitTask(_controller->getDelay(u"u"_s, u"fast"_s));
                actual = delay.name + u' ' + QString::number(delay.value.value_or(0));
            } else if (command == u"getTraffic"_s) {
                const Traffic traffic = test::awaitTask(_controller->getTraffic(true));
                actual = u"%1 %2"_s.arg(traffic.up.toDouble()).arg(traffic.down.toDouble());
            }
        } catch (const KarvoError& error) {
            actual = u"throws: "_s + error.message();
        }
        QCOMPARE(actual, expected);
        // The reply's short time limit may run out before a loaded machine has even read the
        // oversized line: its skipping is waited for.
        if (skippedLine)
            QTRY_VERIFY_WITH_TIMEOUT(hasLog(u"core line skipped"_s), 60'000);
        else
            QVERIFY(!hasLog(u"core line skipped"_s));
        // The link is still good, and the pending entry goes once its grace has passed.
        QVERIFY(test::awaitTask(_controller->startListener()));
        QTRY_COMPARE(_service->pendingCallCount(), 0);
        QVERIFY(_listener.crashes.isEmpty());
    }

    void malformedLinesAreSkipped()
    {
        Json before = Json::array();
        for (const char* line :
            { "not json", "[1,2]", R"({"method":"fly","id":"x","data":1})",
                R"({"method":"getIsInit","id":"x","code":7})", R"({"method":"message","id":"","data":{"type":"boom"}})",
                R"({"method":"message","id":"","data":{"type":"log","data":{"LogLevel":"loud"}}})",
                R"({"method":"message","id":"","data":{"type":"loaded","data":"after the bad ones"}})" })
            before.push_back(line);
        Json faults;
        faults["getIsInit"]["before"] = before;
        useFaults(json::dump(faults));
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(test::awaitTask(_controller->init(14)));
        QCOMPARE(test::awaitTask(_controller->isInit()), true);
        QTRY_COMPARE(_listener.loaded, QStringList { u"after the bad ones"_s });
        QCOMPARE(countLogs(u"core line skipped"_s), 5);
        QVERIFY(_listener.logs.isEmpty());
        QVERIFY(_listener.crashes.isEmpty());
    }

    void standardErrorIsLogged()
    {
        useFaults(R"({"start":{"stderr":"boom"},"getIsInit":{"stderr":"bang"}})");
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(!test::awaitTask(_controller->isInit()));
        QTRY_VERIFY(hasLog(u"bang"_s));
        QVERIFY(std::any_of(_logLines.begin(), _logLines.end(),
            [](const auto& line) { return line.first.endsWith(u"boom"_s) && line.second == LogLevel::warning; }));
    }

    void aCrashedCoreIsRestarted()
    {
        useFaults(R"({"crash":{"crash":true}})");
        CoreTimeouts timeouts = _service->timeouts();
        timeouts.reply = 500ms;
        _service->setTimeouts(timeouts);
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(test::awaitTask(_controller->init(14)));

        test::awaitTask(_controller->crash());
        // Told once, with the cause.
        QTRY_COMPARE(_listener.crashes, QStringList { u"crashed"_s });
        QVERIFY(!_controller->isCompleted());
        // With the core gone, a command waits for a connection and then gives its default.
        QCOMPARE(test::awaitTask(_controller->isInit()), false);
        QVERIFY(hasLog(u"Invoke pre getIsInit timeout"_s));

        test::awaitTask(_controller->shutdown(false));
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(_controller->isCompleted());
        QCOMPARE(test::awaitTask(_controller->isInit()), false);
        QVERIFY(test::awaitTask(_controller->init(14)));
        QCOMPARE(_listener.crashes.size(), 1);
    }

    // The log stream belongs to every connection: a core that replaces another (after a crash,
    // a restart asked for, or a switch asked for before any core was there) gets the state the
    // application asked for last, once.
    void everyNewCoreGetsTheLogState_data()
    {
        QTest::addColumn<QString>("restart");
        QTest::addColumn<bool>("logsOn");
        QTest::newRow("crash, logs on") << u"crash"_s << true;
        QTest::newRow("restart, logs on") << u"restart"_s << true;
        QTest::newRow("restart, logs turned off meanwhile") << u"restart"_s << false;
        QTest::newRow("asked before the first core, logs on") << u"none"_s << true;
    }

    void everyNewCoreGetsTheLogState()
    {
        QFETCH(QString, restart);
        QFETCH(bool, logsOn);
        useFaults(R"({"crash":{"crash":true}})");
        if (restart == u"none"_s) {
            _controller->startLog();
        } else {
            QCOMPARE(test::awaitTask(_controller->preload()), QString());
            _controller->startLog();
            QTRY_COMPARE(_listener.logs.size(), 1);
            if (restart == u"crash"_s) {
                test::awaitTask(_controller->crash());
                QTRY_COMPARE(_listener.crashes.size(), 1);
            }
            test::awaitTask(_controller->shutdown(false));
            if (!logsOn)
                _controller->stopLog();
        }
        const qsizetype before = _listener.logs.size();

        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(test::awaitTask(_controller->init(14)));
        // Asked after the lines it sends: the stream, if on, has delivered them by then.
        QVERIFY(test::awaitTask(_controller->isInit()));
        if (logsOn) {
            QTRY_VERIFY(std::any_of(_listener.logs.begin() + before, _listener.logs.end(),
                [](const Log& log) { return log.payload == u"handled initClash"_s; }));
            const auto started = std::count_if(_listener.logs.begin() + before, _listener.logs.end(),
                [](const Log& log) { return log.payload == u"log stream started"_s; });
            QCOMPARE(started, 1);
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(_listener.logs.size(), before);
        }
    }

    void aDroppedConnectionEndsInOneCrashEvent()
    {
        useFaults(R"({"getIsInit":{"drop":true}})");
        CoreTimeouts timeouts = _service->timeouts();
        timeouts.reply = 500ms;
        _service->setTimeouts(timeouts);
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        auto waiting = _controller->isInit();
        QTRY_COMPARE(_listener.crashes, QStringList { u"exited with code 0"_s });
        QVERIFY(!_controller->isCompleted());
        QCOMPARE(test::awaitTask(std::move(waiting)), false);
        QCOMPARE(_listener.crashes.size(), 1);
    }

    void shutdownGivesWaitingCommandsTheirDefaults()
    {
        QCOMPARE(test::awaitTask(_service->shutdown(false)), false);
        useFaults(R"({"getIsInit":{"noReply":true}})");
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        auto first = _controller->isInit();
        auto second = _controller->isInit();
        QTRY_COMPARE(_service->pendingCallCount(), 2);
        QCOMPARE(test::awaitTask(_service->shutdown(true)), true);
        QTRY_VERIFY(first.isReady() && second.isReady());
        QCOMPARE(test::awaitTask(std::move(first)), false);
        QVERIFY(!_controller->isCompleted());
        // A core ended by the application is no loss: no crash event before this marker.
        CoreEvent marker;
        marker.type = CoreEventType::loaded;
        marker.data = "marker";
        _events->sendEvent(marker);
        QTRY_COMPARE(_listener.loaded, QStringList { u"marker"_s });
        QCOMPARE(_listener.crashes, QStringList {});
    }

    void aForeignConnectionIsRefused()
    {
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QLocalSocket intruder;
        QSignalSpy closed(&intruder, &QLocalSocket::disconnected);
        intruder.connectToServer(_socketPath);
        QVERIFY(closed.wait(5000));
        QVERIFY(hasLog(u"refused a connection from process %1"_s.arg(QCoreApplication::applicationPid())));
        // The core's own connection is untouched.
        QVERIFY(_controller->isCompleted());
        QVERIFY(test::awaitTask(_controller->init(14)));
        QVERIFY(_listener.crashes.isEmpty());
    }

    // However the core goes (it crashes, drops the line, answers too much), every call that
    // waits for it fails at once and the reason is logged; the reply time-out here is an hour.
    void waitingCallsFailWhenTheCoreGoes_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<QString>("logged");
        QTest::newRow("crash during setup")
            << QByteArray(R"({"setupConfig":{"crash":true}})") << u"no answer to setupConfig#"_s;
        QTest::newRow("connection dropped")
            << QByteArray(R"({"setupConfig":{"drop":true}})") << u"no answer to setupConfig#"_s;
        QTest::newRow("reply too long") << QByteArray(R"({"setupConfig":{"oversizedBytes":200000}})")
                                        << u"reply to setupConfig#"_s;
    }

    void waitingCallsFailWhenTheCoreGoes()
    {
        QFETCH(QByteArray, faults);
        QFETCH(QString, logged);
        useFaults(faults);
        CoreTimeouts timeouts = _service->timeouts();
        timeouts.reply = std::chrono::hours(1);
        _service->setTimeouts(timeouts);
        _service->setMaxLineLength(100000);
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(test::awaitTask(_controller->init(14)));

        const QString outcome = test::awaitTask(_controller->setupConfig(SetupParams {}));
        QCOMPARE(outcome, u"KarvoCore did not answer setupConfig"_s);
        QVERIFY2(hasLog(logged), qPrintable(logged));
    }

    // A caller resumed by the end of the connection that asks again waits for the next
    // connection; its command never goes out on the dead line to wait there for a reply.
    void aCommandAfterTheConnectionEndsWaitsForTheNext()
    {
        useFaults(R"({"setupConfig":{"drop":true,"stay":true}})");
        CoreTimeouts timeouts = _service->timeouts();
        timeouts.connect = 300ms;
        timeouts.reply = std::chrono::hours(1);
        timeouts.init = std::chrono::hours(1);
        _service->setTimeouts(timeouts);
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(test::awaitTask(_controller->init(14)));

        const auto setupThenAsk = [](CoreController* core) -> QCoro::Task<bool> {
            auto setup = core->setupConfig(SetupParams {});
            co_await setup;
            auto asking = core->isInit();
            co_return co_await asking;
        };
        QCOMPARE(test::awaitTask(setupThenAsk(_controller.get())), false);
        QVERIFY(hasLog(u"Invoke pre getIsInit timeout"_s));
    }

    // A core that does not answer the initialisation commands holds start-up only for their
    // own short time-out, and says so in the log.
    void initialisationHasItsOwnTimeout()
    {
        useFaults(R"({"getIsInit":{"noReply":true},"initClash":{"noReply":true}})");
        CoreTimeouts timeouts = _service->timeouts();
        timeouts.reply = std::chrono::hours(1);
        timeouts.init = 300ms;
        _service->setTimeouts(timeouts);
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(!test::awaitTask(_controller->isInit()));
        QVERIFY(!test::awaitTask(_controller->init(14)));
        QTRY_VERIFY(hasLog(u"KarvoCore did not answer getIsInit#"_s));
        QTRY_VERIFY(hasLog(u"KarvoCore did not answer initClash#"_s));
    }

    // Another process listening at our socket's name, or a file of another user there, is
    // left alone: the server takes another name, and the core still connects.
    void aTakenSocketNameIsAvoided_data()
    {
        QTest::addColumn<bool>("liveSocket");
        QTest::newRow("a live socket") << true;
        QTest::newRow("a file of another user") << false;
    }

    void aTakenSocketNameIsAvoided()
    {
        QFETCH(bool, liveSocket);
        _service.reset();
        QLocalServer squatter;
        if (liveSocket) {
            QVERIFY(squatter.listen(_socketPath));
        } else {
            if (::geteuid() != 0)
                QSKIP("giving a file to another user needs root");
            QFile file(_socketPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QCOMPARE(::chown(QFile::encodeName(_socketPath).constData(), 65534, 65534), 0);
        }
        _service = std::make_unique<CoreService>(
            _socketPath, qEnvironmentVariable("KARVO_BIN_DIR") + u"/KarvoCore"_s, *_events);
        _controller = std::make_unique<CoreController>(*_service);
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QVERIFY(_service->socketPath() != _socketPath);
        QCOMPARE(QFileInfo(_service->socketPath()).path(), QFileInfo(_socketPath).path());
        QVERIFY(test::awaitTask(_controller->init(14)));
        QVERIFY(QFileInfo::exists(_socketPath)); // not ours to remove
        test::awaitTask(_service->destroy());
        QVERIFY(!QFileInfo::exists(_service->socketPath()));
        squatter.close();
        QFile::remove(_socketPath);
    }

    // The stand-in core ends on its own when the application is not there to connect to.
    void theCoreEndsWithoutItsApplication()
    {
        QProcess core;
        core.start(qEnvironmentVariable("KARVO_BIN_DIR") + u"/KarvoCore"_s, { _home.filePath(u"nobody.sock"_s) });
        QVERIFY(core.waitForFinished(5000));
        QCOMPARE(core.exitCode(), 1);
    }

    void aMissingCoreFailsToStart()
    {
        _service.reset();
        _service = std::make_unique<CoreService>(_socketPath, _home.filePath(u"no-such-core"_s), *_events);
        const QString problem = test::awaitTask(_service->preload());
        QVERIFY2(!problem.isEmpty(), qPrintable(problem));
        QVERIFY(!_service->isCompleted());
    }

    void aStaleSocketFileIsReplaced()
    {
        _service.reset();
        QFile stale(_socketPath);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        _service = std::make_unique<CoreService>(
            _socketPath, qEnvironmentVariable("KARVO_BIN_DIR") + u"/KarvoCore"_s, *_events);
        _controller = std::make_unique<CoreController>(*_service);
        QCOMPARE(test::awaitTask(_controller->preload()), QString());
        QCOMPARE(test::awaitTask(_controller->isInit()), false);
    }

private:
    QString profileText() const
    {
        return QString::fromUtf8(
            "mixed-port: 7892\n"
            "proxies:\n"
            "  - {name: fast, type: ss, server: 127.0.0.1, port: %1, cipher: none}\n"
            "  - {name: slow, type: ss, server: 127.0.0.1, port: %2, cipher: none}\n"
            "proxy-groups:\n"
            "  - {name: Proxy, type: select, proxies: [fast, slow, DIRECT]}\n"
            "  - {name: Auto, type: url-test, proxies: [fast, slow], url: \"http://test.invalid/\"}\n"
            "proxy-providers:\n"
            "  remote: {type: http, url: \"http://provider.invalid/\", path: ./p.yaml}\n"
            "rules:\n"
            "  - MATCH,Proxy\n")
            .arg(_proxyServer.serverPort())
            .arg(_closedPort);
    }

    void useFaults(const QByteArray& faults)
    {
        const QString path = _home.filePath(u"faults-%1.json"_s.arg(_run));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(faults);
        file.close();
        qputenv("KARVO_CORE_FAULTS", path.toUtf8());
    }

    int countLogs(const QString& fragment) const
    {
        return int(std::count_if(
            _logLines.begin(), _logLines.end(), [&](const auto& line) { return line.first.contains(fragment); }));
    }
    bool hasLog(const QString& fragment) const { return countLogs(fragment) > 0; }

    QTemporaryDir _home;
    QTcpServer _proxyServer;
    QTcpSocket _closed;
    quint16 _closedPort = 0;
    int _run = 0;
    QString _socketPath;
    RecordingListener _listener;
    std::unique_ptr<CoreEventManager> _events;
    std::unique_ptr<CoreService> _service;
    std::unique_ptr<CoreController> _controller;
    QList<std::pair<QString, LogLevel>> _logLines;
};

KARVO_TEST_MAIN(TestCoreLink)
#include "tst_core_link.moc"
