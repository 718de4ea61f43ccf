#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/core_manager.h"
#include "controller_fixtures.h"
#include "core/core_controller.h"
#include "core_stack.h"
#include "fake_messages.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"
#include "providers/provider_container.h"
#include "recording_proxy.h"
#include "startup/application_state.h"
#include "test_main.h"
#include "ui/shell/managers.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using karvo::test::awaitTask;
using karvo::test::CoreStack;
using karvo::test::RecordingProxy;

namespace {
constexpr qint64 lifeProfileId = 1;

QCoro::Task<> finishInto(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

// Core processes this test has started that still run (ended ones not yet reaped included).
int liveCores()
{
    int live = 0;
    const QString parent = QString::number(::getpid());
    for (const QString& pid : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ..."; the name may hold spaces, so read after its ")".
        const QString line = QString::fromUtf8(stat.readAll());
        const qsizetype nameEnd = line.lastIndexOf(u')');
        const QStringList fields = line.mid(nameEnd + 2).split(u' ');
        if (line.contains(u"(KarvoCore)"_s) && fields.size() > 1 && fields.at(1) == parent)
            ++live;
    }
    return live;
}
} // namespace

// The core's life against the stand-in core, killed at chosen moments: every loss ends in a
// true state (nothing claims a running proxy without a set-up core, the desktop proxy is
// released), is logged once with its cause and told in the catalog's words.
class TestCoreLife : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    QTcpServer _fast;
    QTcpServer _slow;
    int _run = 0;
    int _faultFiles = 0;
    CoreStack _stack;
    std::shared_ptr<FakeMessages> _messages;
    std::unique_ptr<CoreManager> _manager;
    // The desktop's proxy setting, driven as the application drives it.
    RecordingProxy _desktop;
    std::unique_ptr<ProxyManager> _proxyManager;
    QStringList _lines;

    // Cores started from now on follow `faults`; the running one is not affected.
    void faultsForNextCores(const QByteArray& faults)
    {
        const QString path = _home.filePath(u"faults-%1-%2.json"_s.arg(_run).arg(++_faultFiles));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(faults);
        file.close();
        qputenv("KARVO_CORE_FAULTS", path.toUtf8());
    }

    qsizetype linesWith(const QString& text) const { return _lines.filter(text).size(); }

    // Notices that begin with the catalog's words and go on with `cause`.
    qsizetype noticesWith(const QString& words, const QString& cause) const
    {
        return _messages->notifiers.filter(QRegularExpression(u"^"_s + QRegularExpression::escape(words) + u"\n.*"_s
                                                   + QRegularExpression::escape(cause),
                                               QRegularExpression::DotMatchesEverythingOption))
            .size();
    }

    // The payloads of the in-app log list.
    QStringList appLogLines() const
    {
        QStringList lines;
        for (const Log& log : _stack.container->app().logs.value().list())
            lines << log.payload;
        return lines;
    }

    bool proxyClaimed()
    {
        ProviderContainer& ref = *_stack.container;
        return _stack.state->isStart() || ref.app().runTime.value().has_value()
            || ref.derived().proxyState().value().isStart || _desktop.port.has_value();
    }

    // Since call `from`, the desktop proxy was handed back to the user before it was set again.
    bool desktopReleasedSince(qsizetype from) const
    {
        const QStringList since = _desktop.calls.mid(from);
        const qsizetype stop = since.indexOf(u"stop"_s);
        const qsizetype start = since.indexOf(QRegularExpression(u"^start "_s));
        return stop >= 0 && (start < 0 || stop < start);
    }

    // Started up, with the proxy running on a set-up core.
    void startProxy()
    {
        awaitTask(_stack.controller->attach(*_stack.container));
        // After the attach, which sends the application's lines to its own log list.
        commonPrint().setAppLogSink([this](const QString& line, LogLevel) { _lines << line; });
        _proxyManager = std::make_unique<ProxyManager>(*_stack.controller, *_stack.container, _desktop);
        QCOMPARE(_desktop.port, std::nullopt);
        _manager = std::make_unique<CoreManager>(*_stack.controller, *_stack.container, *_stack.events);
        _manager->setIsForeground([] { return true; });
        QVERIFY(awaitTask(_stack.controller->updateStatus(true)));
        QTRY_VERIFY(_stack.container->app().runTime.value().has_value());
        QVERIFY(_stack.container->derived().proxyState().value().isStart);
        QCOMPARE(_stack.container->app().coreStatus.value(), CoreStatus::connected);
        QTRY_COMPARE(_desktop.port, std::optional<int>(_stack.container->derived().proxyState().value().port));
    }

    QStringList groupNames() const
    {
        QStringList names;
        for (const Group& group : _stack.container->app().groups.value())
            names << group.name;
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.path());
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        QVERIFY(_fast.listen(QHostAddress::LocalHost));
        QVERIFY(_slow.listen(QHostAddress::LocalHost));
        QVERIFY(writeControllerHome(_home.path(), lifeProfileId, _fast.serverPort(), _slow.serverPort()));
    }

    void init()
    {
        qunsetenv("KARVO_CORE_FAULTS");
        _lines.clear();
        _stack.build(_home.filePath(u"core-%1.sock"_s.arg(++_run)), 5s);
        _messages = std::make_shared<FakeMessages>();
        _stack.state->setMessages(_messages);
        _stack.controller->setHooks(_stack.quietHooks());
        Profile profile;
        profile.id = lifeProfileId;
        profile.label = u"local"_s;
        _stack.container->database().profiles().setValue({ profile });
        _stack.container->settings().currentProfileId.setValue(lifeProfileId);
        _stack.container->settings().networkSetting.update([](NetworkProps props) {
            props.systemProxy = true;
            return props;
        });
        _desktop = RecordingProxy();
    }

    void cleanup()
    {
        qunsetenv("KARVO_CORE_FAULTS");
        _manager.reset();
        _proxyManager.reset();
        _stack.tearDown();
        commonPrint().setAppLogSink({});
    }

    void aLossAtAnyMomentEndsInATrueState_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("cause");

        QTest::newRow("starting")
            << QByteArray(R"({"start":{"crash":true}})") << u"starting"_s << u"ended before it connected: crashed"_s;
        // Within the first moments of the connection: starting or setting up, as it falls.
        QTest::newRow("just connected") << QByteArray(R"({"start":{"crashOnConnect":true}})") << QString() << u"crashed"_s;
        QTest::newRow("asked whether initialised")
            << QByteArray(R"({"getIsInit":{"crash":true}})") << u"setting up"_s << u"crashed"_s;
        QTest::newRow("initialising") << QByteArray(R"({"initClash":{"crash":true}})") << u"setting up"_s << u"crashed"_s;
        // The core lives on, connected or not: giving up ends it.
        QTest::newRow("not initialised")
            << QByteArray(R"({"initClash":{"data":false}})") << u"setting up"_s << u"it could not be initialised"_s;
        QTest::newRow("closed its connection and stayed") << QByteArray(R"({"getIsInit":{"drop":true,"stay":true}})")
                                                          << u"setting up"_s << u"it closed its connection"_s;
        QTest::newRow("applying the profile")
            << QByteArray(R"({"setupConfig":{"crash":true}})") << u"running"_s << u"crashed"_s;
        QTest::newRow("starting the proxy")
            << QByteArray(R"({"startListener":{"crash":true}})") << u"running"_s << u"crashed"_s;
    }

    // The running core is lost, and each core started again is lost at the same moment, the
    // last allowed restart included: the core is then ended and left stopped, and the user told
    // so, with the cause each time. Quick connect starts no proxy without a working core, and
    // a working one again.
    void aLossAtAnyMomentEndsInATrueState()
    {
        QFETCH(QByteArray, faults);
        QFETCH(QString, moment);
        QFETCH(QString, cause);
        faultsForNextCores(R"({"crash":{"crash":true}})");
        startProxy();
        faultsForNextCores(faults);

        runDetached(_stack.core->crash(), u"crash"_s);
        QTRY_COMPARE_WITH_TIMEOUT(linesWith(u"is not started again"_s), 1, 60'000);
        constexpr int restarts = CoreManager::maxRestartsInARow;
        // Every restart has come to its end before anything is judged.
        QTRY_COMPARE_WITH_TIMEOUT(linesWith(u"KarvoCore restart finished"_s), restarts, 60'000);
        QCOMPARE(linesWith(u"starting KarvoCore again"_s), restarts);
        // The first loss, of the running core, and one for each restart.
        QCOMPARE(linesWith(u"KarvoCore was lost while"_s), restarts + 1);
        if (!moment.isEmpty())
            QCOMPARE(linesWith(u"KarvoCore was lost while %1: "_s.arg(moment)), restarts + (moment == u"running"_s));
        QCOMPARE(_stack.controller->life().state(), CoreLifeState::givenUp);
        QCOMPARE(_stack.container->app().coreStatus.value(), CoreStatus::disconnected);
        QVERIFY(!proxyClaimed());
        QVERIFY2(!_desktop.port, qPrintable(_desktop.calls.join(u'|')));
        QTRY_COMPARE(liveCores(), 0);
        const AppLocalizations& l = l10n();
        const QString notices = _messages->notifiers.join(u'|');
        // The running core crashed; each core started again was lost with the row's cause.
        QVERIFY2(noticesWith(l.coreLostRestarting(), u"crashed"_s) >= 1, qPrintable(notices));
        QVERIFY2(noticesWith(l.coreLostRestarting(), cause) >= restarts - 1, qPrintable(notices));
        QVERIFY2(noticesWith(l.coreNotStartedAgain(), cause) == 1, qPrintable(notices));
        QVERIFY2(_messages->notifiers.filter(u"socket"_s).isEmpty(), qPrintable(notices));

        // Quick connect while the cores still fail: a new row of restarts, no proxy claimed, the
        // user told again.
        QVERIFY(!awaitTask(_stack.controller->updateStatus(true), 30'000));
        QTRY_COMPARE_WITH_TIMEOUT(linesWith(u"is not started again"_s), 2, 60'000);
        QTRY_COMPARE_WITH_TIMEOUT(linesWith(u"KarvoCore restart finished"_s), 2 * restarts, 60'000);
        QCOMPARE(linesWith(u"starting KarvoCore again"_s), 2 * restarts);
        QVERIFY(!proxyClaimed());
        QCOMPARE(_stack.container->app().coreStatus.value(), CoreStatus::disconnected);

        // With a working core it connects for real.
        qunsetenv("KARVO_CORE_FAULTS");
        QVERIFY(awaitTask(_stack.controller->updateStatus(true), 30'000));
        QTRY_VERIFY(_desktop.port.has_value());
        QVERIFY(proxyClaimed());
        QCOMPARE(_stack.controller->life().state(), CoreLifeState::running);
        QCOMPARE(_stack.container->app().coreStatus.value(), CoreStatus::connected);
        QTRY_VERIFY2(groupNames().contains(u"Proxy"_s), qPrintable(groupNames().join(u',')));
    }

    // Given up, the core is off as the screen shows it: the status button starts the core
    // without the proxy; Quick connect starts both, and a single loss after it is restarted like
    // the first one, the proxy with it.
    void aStartAfterGivingUpBeginsANewRow()
    {
        const QByteArray crashOnRequest = R"({"crash":{"crash":true}})";
        faultsForNextCores(crashOnRequest);
        startProxy();
        faultsForNextCores(R"({"initClash":{"crash":true}})");
        runDetached(_stack.core->crash(), u"crash"_s);
        QTRY_COMPARE_WITH_TIMEOUT(_stack.controller->life().state(), CoreLifeState::givenUp, 60'000);
        constexpr int restarts = CoreManager::maxRestartsInARow;
        QTRY_COMPARE_WITH_TIMEOUT(linesWith(u"KarvoCore restart finished"_s), restarts, 60'000);
        QCOMPARE(linesWith(u"KarvoCore stopped %1 times in a row"_s.arg(restarts + 1)), 1);
        QVERIFY(!proxyClaimed());

        faultsForNextCores(crashOnRequest);
        awaitTask(_stack.controller->restartCore(), 30'000);
        QCOMPARE(_stack.controller->life().state(), CoreLifeState::running);
        QCOMPARE(_stack.container->app().coreStatus.value(), CoreStatus::connected);
        QVERIFY(!proxyClaimed());

        QVERIFY(awaitTask(_stack.controller->updateStatus(true), 30'000));
        QTRY_VERIFY(_desktop.port.has_value());
        runDetached(_stack.core->crash(), u"crash"_s);
        QTRY_COMPARE_WITH_TIMEOUT(linesWith(u"KarvoCore restart finished"_s), restarts + 1, 30'000);
        QCOMPARE(linesWith(u"starting KarvoCore again (1 of %1)"_s.arg(restarts)), 2);
        QCOMPARE(linesWith(u"is not started again"_s), 1);
        QCOMPARE(_stack.controller->life().state(), CoreLifeState::running);
        QTRY_VERIFY(proxyClaimed());
        QTRY_VERIFY(_desktop.port.has_value());
    }

    void quittingWhileTheCoreStartsEndsTheStartUp_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("autoRun");
        QTest::addColumn<bool>("throughRoot");

        QTest::newRow("connecting") << QByteArray(R"({"start":{"delayMs":1500}})") << u"starting"_s << false << false;
        QTest::newRow("initialising, auto-run")
            << QByteArray(R"({"getIsInit":{"delayMs":1500}})") << u"setting up"_s << true << false;
        // The system's quit request reaches the root, which tears down in its own order.
        QTest::newRow("connecting, the system's quit")
            << QByteArray(R"({"start":{"delayMs":1500}})") << u"starting"_s << true << true;
        QTest::newRow("initialising, the system's quit")
            << QByteArray(R"({"getIsInit":{"delayMs":1500}})") << u"setting up"_s << false << true;
    }

    // A quit while start-up waits for the core ends the core: that is no loss, and nothing of the
    // start-up (the configuration file, its setup, the proxy) follows on the way out.
    void quittingWhileTheCoreStartsEndsTheStartUp()
    {
        QFETCH(QByteArray, faults);
        QFETCH(QString, moment);
        QFETCH(bool, autoRun);
        QFETCH(bool, throughRoot);
        faultsForNextCores(faults);
        _stack.container->settings().appSetting.update([autoRun](AppSettingProps props) {
            props.autoRun = autoRun;
            return props;
        });
        ControllerHooks hooks = _stack.quietHooks();
        hooks.systemProxy = &_desktop;
        hooks.updateDns = [](bool) -> QCoro::Task<> { co_return; };
        bool ended = false;
        hooks.endProcess = [&ended] { ended = true; };
        _stack.controller->setHooks(hooks);
        _manager = std::make_unique<CoreManager>(*_stack.controller, *_stack.container, *_stack.events);
        const QString configFile = appPath().configFilePath();
        QFile::remove(configFile);

        auto attached = std::make_shared<bool>(false);
        runDetached(finishInto(_stack.controller->attach(*_stack.container), attached), u"attach"_s);
        QTRY_COMPARE(lifeStateName(_stack.controller->life().state()), moment);
        if (throughRoot) {
            ApplicationState root(ApplicationState::forController(*_stack.controller, *_stack.container));
            awaitTask(root.dispose(), 30'000);
        } else {
            awaitTask(_stack.controller->handleExit(), 30'000);
        }
        QVERIFY(ended);
        QTRY_VERIFY_WITH_TIMEOUT(*attached, 30'000);

        const QStringList logs = appLogLines();
        QVERIFY2(logs.filter(u"KarvoCore was lost"_s).isEmpty(), qPrintable(logs.join(u'\n')));
        QVERIFY2(logs.filter(u"setup ===>"_s).isEmpty(), qPrintable(logs.join(u'\n')));
        QVERIFY(!QFile::exists(configFile));
        QVERIFY(_desktop.calls.filter(QRegularExpression(u"^start "_s)).isEmpty());
        QVERIFY(!proxyClaimed());
        QCOMPARE(_stack.controller->life().state(), CoreLifeState::stopped);
        QTRY_COMPARE(liveCores(), 0);
    }

    void aFailedStartIsEndedAndTold_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("cause");

        QTest::newRow("no executable") << QByteArray() << true << u"No such file or directory"_s;
        QTest::newRow("never connects")
            << QByteArray(R"({"start":{"noConnect":true}})") << false << u"KarvoCore did not connect within 1 s"_s;
        QTest::newRow("ends before connecting")
            << QByteArray(R"({"start":{"crash":true}})") << false << u"KarvoCore ended before it connected: crashed"_s;
    }

    // From the first start on, the core cannot be started: each start ends what it started and
    // counts as failed, so the status never stays "connecting"; the user reads why in every
    // notice and in the log list.
    void aFailedStartIsEndedAndTold()
    {
        QFETCH(QByteArray, faults);
        QFETCH(bool, missing);
        QFETCH(QString, cause);
        // Only the core that never connects meets the start time-out. The others keep the long
        // one: a core that is slow to start on a busy machine still ends (or is missing) first,
        // and its own cause is what is told.
        if (faults.contains("noConnect")) {
            CoreTimeouts timeouts = _stack.service->timeouts();
            timeouts.start = 1s;
            _stack.service->setTimeouts(timeouts);
        }
        if (missing)
            _stack.service->setCorePath(_home.filePath(u"no-such-core"_s));
        else
            faultsForNextCores(faults);
        _manager = std::make_unique<CoreManager>(*_stack.controller, *_stack.container, *_stack.events);
        _manager->setIsForeground([] { return true; });

        // Start-up is over, whatever became of the core.
        QVERIFY_THROWS_NO_EXCEPTION(awaitTask(_stack.controller->attach(*_stack.container), 30'000));
        QTRY_COMPARE_WITH_TIMEOUT(_stack.controller->life().state(), CoreLifeState::givenUp, 30'000);
        QCOMPARE(_stack.container->app().coreStatus.value(), CoreStatus::disconnected);
        QTRY_COMPARE(liveCores(), 0);
        const AppLocalizations& l = l10n();
        const QString notices = _messages->notifiers.join(u'|');
        QVERIFY2(noticesWith(l.coreLostRestarting(), cause) == CoreManager::maxRestartsInARow, qPrintable(notices));
        QVERIFY2(noticesWith(l.coreNotStartedAgain(), cause) == 1, qPrintable(notices));
        const QStringList logs = appLogLines();
        QVERIFY2(logs.filter(u"KarvoCore was lost while starting: "_s).filter(cause).size()
                == CoreManager::maxRestartsInARow + 1,
            qPrintable(logs.join(u'\n')));
    }

    // A core that takes long to initialise (a large profile, rule providers to load) is waited
    // for, not taken for lost.
    void aSlowInitialisationIsWaitedFor()
    {
        faultsForNextCores(R"({"initClash":{"delayMs":11000}})");
        _manager = std::make_unique<CoreManager>(*_stack.controller, *_stack.container, *_stack.events);
        awaitTask(_stack.controller->attach(*_stack.container), 60'000);
        QCOMPARE(_stack.controller->life().state(), CoreLifeState::running);
        QCOMPARE(_stack.container->app().coreStatus.value(), CoreStatus::connected);
        QVERIFY(_stack.container->app().init.value());
        QVERIFY2(appLogLines().filter(u"KarvoCore was lost"_s).isEmpty(), qPrintable(appLogLines().join(u'\n')));
        QVERIFY(awaitTask(_stack.controller->updateStatus(true), 30'000));
        QTRY_VERIFY(proxyClaimed());
    }

    void theWishDuringARestartWins_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("start");

        QTest::newRow("stop while connecting") << QByteArray(R"({"start":{"delayMs":1500}})") << u"starting"_s << false;
        QTest::newRow("stop while initialising")
            << QByteArray(R"({"getIsInit":{"delayMs":1500}})") << u"setting up"_s << false;
        QTest::newRow("start while initialising")
            << QByteArray(R"({"getIsInit":{"delayMs":1500}})") << u"setting up"_s << true;
    }

    // The status button restarts the core; before the new core is set up, the user stops (or
    // starts) the proxy. What the user pressed last holds once the restart is over, the
    // desktop proxy included.
    void theWishDuringARestartWins()
    {
        QFETCH(QByteArray, faults);
        QFETCH(QString, moment);
        QFETCH(bool, start);
        startProxy();
        if (start) {
            QVERIFY(awaitTask(_stack.controller->updateStatus(false)));
            QTRY_VERIFY(!proxyClaimed());
        }
        faultsForNextCores(faults);

        auto restarted = std::make_shared<bool>(false);
        runDetached(finishInto(_stack.controller->restartCore(), restarted), u"restartCore"_s);
        QTRY_COMPARE(lifeStateName(_stack.controller->life().state()), moment);
        const qsizetype mark = _desktop.calls.size();
        QVERIFY(awaitTask(_stack.controller->updateStatus(start), 30'000));
        QTRY_VERIFY_WITH_TIMEOUT(*restarted, 30'000);

        QCOMPARE(_stack.controller->life().state(), CoreLifeState::running);
        QCOMPARE(_stack.container->app().coreStatus.value(), CoreStatus::connected);
        const QStringList desktop = _desktop.calls.mid(mark);
        if (start) {
            QTRY_VERIFY(proxyClaimed());
            QTRY_VERIFY(_desktop.port.has_value());
        } else {
            QVERIFY(!proxyClaimed());
            QVERIFY2(!_desktop.port && desktop.filter(QRegularExpression(u"^start "_s)).isEmpty(),
                qPrintable(desktop.join(u'|')));
        }
        // Nothing of the stop went to the core being started, nor waited for it.
        QCOMPARE(linesWith(u"Invoke pre"_s), 0);
    }

    void everyLossIsToldOnceWithItsCause_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<QString>("cause");

        QTest::newRow("crashed") << QByteArray(R"({"resetConnections":{"crash":true}})") << u"crashed"_s;
        QTest::newRow("closed and ended")
            << QByteArray(R"({"resetConnections":{"drop":true}})") << u"exited with code 0"_s;
        QTest::newRow("closed and stayed")
            << QByteArray(R"({"resetConnections":{"drop":true,"stay":true}})") << u"it closed its connection"_s;
    }

    // Loss after loss, each restarted: one line with the cause each time, the catalog's words
    // on screen, and the proxy back on the new core.
    void everyLossIsToldOnceWithItsCause()
    {
        QFETCH(QByteArray, faults);
        QFETCH(QString, cause);
        faultsForNextCores(faults);
        startProxy();

        for (int loss = 1; loss <= CoreManager::maxRestartsInARow; ++loss) {
            QTRY_VERIFY(_stack.controller->life().isRunning());
            const qsizetype mark = _desktop.calls.size();
            _stack.core->resetConnections();
            QTRY_COMPARE_WITH_TIMEOUT(linesWith(u"KarvoCore restart finished"_s), loss, 30'000);
            QCOMPARE(linesWith(u"KarvoCore was lost while running: "_s + cause), loss);
            QCOMPARE(linesWith(u"KarvoCore was lost while"_s), loss);
            QCOMPARE(_messages->notifiers.size(), loss);
            QCOMPARE(noticesWith(l10n().coreLostRestarting(), cause), loss);
            QTRY_VERIFY(proxyClaimed());
            QCOMPARE(_stack.container->app().coreStatus.value(), CoreStatus::connected);
            // Released while no core ran, and set again on the new one.
            QVERIFY2(desktopReleasedSince(mark), qPrintable(_desktop.calls.mid(mark).join(u'|')));
            QTRY_VERIFY(_desktop.port.has_value());
        }
    }
};

KARVO_TEST_MAIN(TestCoreLife)
#include "tst_core_life.moc"
