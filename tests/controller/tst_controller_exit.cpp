#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/clock.h"
#include "common/debouncer.h"
#include "controller/app_controller.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "core_home.h"
#include "fake_messages.h"
#include "fake_shell.h"
#include "platform/app_path.h"
#include "providers/provider_container.h"
#include "proxy/proxy.h"
#include "recording_command_runner.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using karvo::test::awaitTask;
using karvo::test::RecordingCommandRunner;

namespace {
// Process ids whose command line names the socket path: the core started for this test.
QList<qint64> coresServing(const QString& socketPath)
{
    QList<qint64> pids;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile cmdline(u"/proc/%1/cmdline"_s.arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        if (cmdline.readAll().split('\0').contains(socketPath.toUtf8()))
            pids << pid;
    }
    return pids;
}
} // namespace

class TestControllerExit : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    int _run = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.path());
        QVERIFY(test::writeCoreGeoFiles(_home.path()));
    }

    void exitEndsTheCore_data()
    {
        QTest::addColumn<int>("trayMode");

        QTest::newRow("in order") << int(FakeTray::Destroy::ok);
        QTest::newRow("a step fails") << int(FakeTray::Destroy::fail);
        QTest::newRow("a step hangs") << int(FakeTray::Destroy::hang);
    }

    void exitEndsTheCore()
    {
        QFETCH(int, trayMode);

        const QString socketPath = _home.filePath(u"core-%1.sock"_s.arg(++_run));
        CoreEventManager events;
        CoreService service(socketPath, qEnvironmentVariable("KARVO_BIN_DIR") + u"/KarvoCore"_s, events);
        CoreTimeouts timeouts;
        timeouts.connect = 3s;
        timeouts.reply = 3s;
        service.setTimeouts(timeouts);
        CoreController core(service);
        ManualClock clock;
        GlobalState state(clock);
        state.setCoreController(&core);
        state.setMessages(std::make_shared<FakeMessages>());
        ProviderContainer container;
        Debouncer debouncer(clock);
        AppController controller(core, state, debouncer);

        Shell shell;
        auto window = std::make_shared<FakeWindow>();
        auto tray = std::make_shared<FakeTray>();
        tray->destroyMode = FakeTray::Destroy(trayMode);
        shell.setWindow(window);
        shell.setTray(tray);
        RecordingCommandRunner runner;
        runner.answer(u"/usr/sbin/networksetup -listallnetworkservices"_s,
            CommandResult { true, 0, u"An asterisk (*) denotes that a network service is disabled.\nWi-Fi\n"_s, {} });
        plugins::Proxy systemProxy(runner);
        QList<bool> dns;
        bool ended = false;
        bool socketGoneAtEnd = false;
        bool disconnectedAtEnd = false;

        ControllerHooks hooks;
        hooks.clock = &clock;
        hooks.shell = &shell;
        hooks.events = &events;
        hooks.systemProxy = &systemProxy;
        hooks.updateDns = [&dns](bool restore) -> QCoro::Task<> {
            dns << restore;
            co_return;
        };
        hooks.endProcess = [&] {
            ended = true;
            socketGoneAtEnd = !QFile::exists(socketPath);
            disconnectedAtEnd = !core.isCompleted();
        };
        controller.setHooks(hooks);
        controller.bind(container);

        awaitTask(controller._connectCore());
        QCOMPARE(container.app().coreStatus.value(), CoreStatus::connected);
        QVERIFY(QFile::exists(socketPath));
        QCOMPARE(coresServing(socketPath).size(), 1);

        controller.requestExit();
        if (FakeTray::Destroy(trayMode) == FakeTray::Destroy::hang) {
            QTest::qWait(50);
            QVERIFY(!ended);
            clock.advance(AppController::exitWatchdogMs);
        }
        QTRY_VERIFY(ended);
        QVERIFY(socketGoneAtEnd);
        QVERIFY(disconnectedAtEnd);
        QVERIFY(events.isDisposed());
        QCOMPARE(window->calls, QStringList { u"close"_s });
        QCOMPARE(dns, QList<bool> { true });
        // The system proxy of the enabled service is turned off.
        QVERIFY(runner.lines().contains(u"/usr/sbin/networksetup -setwebproxystate Wi-Fi off"_s));
        QTRY_VERIFY_WITH_TIMEOUT(coresServing(socketPath).isEmpty(), 5000);
        // The hanging step ends after all: the exit it belonged to does nothing more.
        if (FakeTray::Destroy(trayMode) == FakeTray::Destroy::hang) {
            tray->never.complete();
            QCOMPARE(window->calls, QStringList { u"close"_s });
        }
    }
};

KARVO_TEST_MAIN(TestControllerExit)
#include "tst_controller_exit.moc"
