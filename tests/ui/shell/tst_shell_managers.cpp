#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QScopeGuard>
#include <QTest>

#include "await_task.h"
#include "common/print.h"
#include "controller/core_manager.h"
#include "controller_rig.h"
#include "fake_shell.h"
#include "platform/connectivity.h"
#include "platform/preferences.h"
#include "providers/provider_container.h"
#include "proxy/proxy.h"
#include "recording_proxy.h"
#include "test_main.h"
#include "ui/shell/main_window.h"
#include "ui/shell/managers.h"
#include "ui/shell/status_queue.h"
#include "ui/shell/tray.h"
#include "ui/shell/window_geometry.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;
using karvo::test::RecordingProxy;

Q_DECLARE_METATYPE(karvo::WindowProps)

namespace {

class FakeTrayBackend final : public TrayBackend
{
public:
    QString toolTip;
    QString title;
    QList<TrayMenuItem> items;
    QList<QStringList> menus; // every menu installed, in order
    bool destroyed = false;

    void setIcon(const QIcon&) override { }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setTitle(const QString& text) override { title = text; }
    void setContextMenu(QList<TrayMenuItem> menu) override
    {
        items = std::move(menu);
        menus << labels();
    }
    void destroy() override { destroyed = true; }

    QStringList labels() const
    {
        QStringList out;
        for (const TrayMenuItem& item : items)
            out << (item.type == TrayMenuItem::Type::separator ? u"-"_s : item.label);
        return out;
    }
    void click(const QString& label)
    {
        for (const TrayMenuItem& item : items) {
            if (item.label == label) {
                item.onClick();
                return;
            }
        }
        QFAIL(qPrintable(u"no entry "_s + label));
    }
};

class FakeConnectivity final : public Connectivity
{
public:
    QStringList current() const override { return { u"wifi"_s }; }
    void emitChange(const QStringList& kinds) { Q_EMIT changed(kinds); }
};

std::optional<bool> storedOpenLogs()
{
    const std::optional<json::Json> document = awaitTask(preferences().getConfigMap());
    if (!document || !document->contains("appSettingProps"))
        return std::nullopt;
    return document->at("appSettingProps").value("openLogs", false);
}

} // namespace

class TestShellManagers : public QObject
{
    Q_OBJECT

private:
    ControllerRig rig;
    Shell shell;
    RecordingProxy proxy;
    QStringList dnsCalls;

    AppSettingProps appSetting() { return rig.container->settings().appSetting.value(); }
    void setOpenLogs(bool on)
    {
        rig.container->settings().appSetting.update([on](AppSettingProps props) {
            props.openLogs = on;
            return props;
        });
    }

private Q_SLOTS:
    void init()
    {
        rig.build();
        ControllerHooks hooks;
        hooks.systemProxy = &proxy;
        hooks.updateDns = [this](bool restore) -> QCoro::Task<> {
            dnsCalls << (restore ? u"restore"_s : u"set"_s);
            co_return;
        };
        hooks.shell = &shell;
        rig.attach(std::move(hooks));
        proxy.calls.clear();
        dnsCalls.clear();
    }

    void cleanup() { rig.reset(); }

    void settingsAreSavedOnceAfterABurstAndFlushedOnExit()
    {
        awaitTask(preferences().clearPreferences());
        AppStateManager manager(*rig.controller, *rig.container);
        setOpenLogs(true);
        setOpenLogs(false);
        setOpenLogs(true);
        QVERIFY(rig.debouncer->isPending(FunctionTag::savePreferences));
        QCOMPARE(storedOpenLogs(), std::nullopt);
        rig.clock.advance(600);
        QTRY_COMPARE(storedOpenLogs(), std::optional<bool>(true));

        // An equal document is no change: nothing waits to be saved.
        setOpenLogs(true);
        QVERIFY(!rig.debouncer->isPending(FunctionTag::savePreferences));

        // A change still waiting when the application exits is written at once.
        setOpenLogs(false);
        QVERIFY(rig.debouncer->isPending(FunctionTag::savePreferences));
        awaitTask(rig.controller->flushPreferences());
        QVERIFY(!rig.debouncer->isPending(FunctionTag::savePreferences));
        QCOMPARE(storedOpenLogs(), std::optional<bool>(false));
    }

    void systemProxyFollowsTheRunStateAndTheSetting()
    {
        auto& app = rig.container->app();
        auto& settings = rig.container->settings();
        settings.networkSetting.update([](NetworkProps props) {
            props.systemProxy = true;
            props.bypassDomain = { u"localhost"_s };
            return props;
        });
        ProxyManager manager(*rig.controller, *rig.container, proxy);
        // At once: the proxy is not running, so the system proxy is cleared.
        QCOMPARE(proxy.calls, QStringList { u"stop"_s });

        app.runTime.setValue(0);
        QCOMPARE(proxy.calls.last(), u"start 7892 localhost"_s);
        settings.patchClashConfig.update([](ClashConfig patch) {
            patch.mixedPort = 7893;
            return patch;
        });
        QCOMPARE(proxy.calls.last(), u"start 7893 localhost"_s);
        settings.networkSetting.update([](NetworkProps props) {
            props.systemProxy = false;
            return props;
        });
        QCOMPARE(proxy.calls.last(), u"stop"_s);

        // Once the exit has put things back, nothing turns the proxy on again.
        awaitTask(rig.controller->restoreSystem());
        const qsizetype count = proxy.calls.size();
        settings.networkSetting.update([](NetworkProps props) {
            props.systemProxy = true;
            return props;
        });
        QCOMPARE(proxy.calls.size(), count);
    }

    void systemDnsFollowsTunAndTheSetting()
    {
        AppStateManager manager(*rig.controller, *rig.container);
        auto& app = rig.container->app();
        rig.container->settings().networkSetting.update([](NetworkProps props) {
            props.autoSetSystemDns = true;
            return props;
        });
        app.runTime.setValue(0);
        app.realTunEnable.setValue(true);
        QTRY_COMPARE(dnsCalls, QStringList { u"set"_s });
        // TUN off while running: the servers come back.
        app.realTunEnable.setValue(false);
        QTRY_COMPARE(dnsCalls, (QStringList { u"set"_s, u"restore"_s }));
    }

    void trayMenuFollowsTheRunState()
    {
        auto backend = std::make_shared<FakeTrayBackend>();
        Tray tray(*rig.controller, backend);
        TrayState state;
        state.port = 7892;
        awaitTask(tray.update(state, {}));
        QCOMPARE(backend->toolTip, u"Velto"_s);
        QCOMPARE(backend->labels(),
            (QStringList { u"Show"_s, u"Speed statistics"_s, u"Auto launch"_s, u"Copying environment variables"_s,
                u"-"_s, u"Exit"_s }));

        state.isStart = true;
        state.systemProxy = true;
        awaitTask(tray.update(state, {}));
        QCOMPARE(backend->labels(),
            (QStringList { u"Show"_s, u"Speed statistics"_s, u"TUN"_s, u"System proxy"_s, u"-"_s, u"Auto launch"_s,
                u"Copying environment variables"_s, u"-"_s, u"Exit"_s }));
        QVERIFY(backend->items[3].checked);
        QVERIFY(!backend->items[2].checked);

        backend->click(u"Copying environment variables"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"export all_proxy=http://127.0.0.1:7892"_s);

        // Each entry flips its own setting.
        auto& settings = rig.container->settings();
        backend->click(u"System proxy"_s);
        QCOMPARE(settings.networkSetting.value().systemProxy, !NetworkProps {}.systemProxy);
        backend->click(u"TUN"_s);
        QVERIFY(settings.patchClashConfig.value().tun.enable);
        backend->click(u"Auto launch"_s);
        QVERIFY(appSetting().autoLaunch);
        backend->click(u"Speed statistics"_s);
        QVERIFY(appSetting().showTrayTitle);

        awaitTask(tray.destroy());
        QVERIFY(backend->destroyed);
    }

    // A lost core takes the proxy with it: the system proxy is turned off and the tray shows
    // the stopped menu, without a word to the core; the restart then runs the proxy again.
    void coreCrashShowsTheProxyStopped()
    {
        auto backend = std::make_shared<FakeTrayBackend>();
        auto tray = std::make_shared<Tray>(*rig.controller, backend);
        shell.setTray(tray);
        ProxyManager proxyManager(*rig.controller, *rig.container, proxy);
        TrayManager trayManager(*rig.controller, *rig.container, *tray);
        CoreManager coreManager(*rig.controller, *rig.container, *rig.events);
        coreManager.setIsForeground([] { return false; });
        AppProviders& app = rig.container->app();
        // A core that is running: connected and set up.
        awaitTask(rig.controller->_connectCore());
        awaitTask(rig.controller->_initCore());
        QCOMPARE(app.coreStatus.value(), CoreStatus::connected);
        rig.state->markStarted();
        app.runTime.setValue(0);
        QTRY_COMPARE(backend->labels().size(), 9);
        QTRY_COMPARE(proxy.calls.size(), 2);
        QVERIFY(proxy.calls.last().startsWith(u"start"_s));
        const qsizetype menusBefore = backend->menus.size();
        const int coreCallsBefore = rig.fake->count(ActionMethod::stopListener);
        bool restarted = false;
        commonPrint().setAppLogSink([&restarted](const QString& line, LogLevel) {
            restarted = restarted || line.contains(u"KarvoCore restart finished"_s);
        });
        const auto noSink = qScopeGuard([] { commonPrint().setAppLogSink({}); });

        CoreEvent crash;
        crash.type = CoreEventType::crash;
        crash.data = json::Json("core panicked");
        rig.events->sendEvent(crash);
        QTRY_VERIFY(proxy.calls.size() > 2);
        QCOMPARE(proxy.calls[2], u"stop"_s);
        QTRY_VERIFY(backend->menus.size() > menusBefore);
        QCOMPARE(backend->menus[menusBefore].size(), 6);
        QCOMPARE(rig.fake->count(ActionMethod::stopListener), coreCallsBefore);
        QVERIFY(app.totalTraffic.value() == Traffic {});
        // The core is started again; the test ends once that is over.
        QTRY_VERIFY(restarted);
    }

    void trayTitleFollowsTheSpeedSwitch()
    {
        auto backend = std::make_shared<FakeTrayBackend>();
        Tray tray(*rig.controller, backend);
        TrayManager manager(*rig.controller, *rig.container, tray);
        rig.container->app().traffics.addTraffic(Traffic { 1024, 2048 });
        QCOMPARE(backend->title, QString());
        rig.container->settings().appSetting.update([](AppSettingProps props) {
            props.showTrayTitle = true;
            return props;
        });
        QCOMPARE(backend->title, trayTitle(Traffic { 1024, 2048 }));
        QVERIFY(backend->title.contains(u"/s \n "_s));
        rig.container->settings().appSetting.update([](AppSettingProps props) {
            props.showTrayTitle = false;
            return props;
        });
        QCOMPARE(backend->title, QString());
    }

    void statusMessagesShowOneAtATimeInOrder()
    {
        StatusQueue queue(rig.clock);
        const auto shownText = [&queue] { return queue.shown().isEmpty() ? QString() : queue.shown().first().text; };
        queue.message(u"one"_s);
        const QString second = queue.message(u"two"_s);
        queue.message(u"two"_s);
        QCOMPARE(shownText(), u"one"_s);
        QCOMPARE(queue.waiting(), 2);
        rig.clock.advance(3000);
        QCOMPARE(shownText(), u"two"_s);
        // Dismissed: the next one (the same text again, a message of its own) at once.
        queue._cancelMessage(second);
        QCOMPARE(shownText(), u"two"_s);
        QCOMPARE(queue.waiting(), 0);
        rig.clock.advance(2999);
        QCOMPARE(shownText(), u"two"_s);
        rig.clock.advance(1);
        QVERIFY(queue.shown().isEmpty());
    }

    void windowGeometry_data()
    {
        QTest::addColumn<WindowProps>("props");
        QTest::addColumn<QRect>("expected");
        const QList<QRect> screens { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024) };
        QTest::newRow("nothing saved: default size, centred") << WindowProps {} << QRect(620, 250, 680, 580);
        QTest::newRow("saved size and place") << WindowProps { 900, 700, 100.0, 50.0 } << QRect(50, 100, 900, 700);
        QTest::newRow("on the second screen") << WindowProps { 800, 600, 10.0, 2000.0 } << QRect(2000, 10, 800, 600);
        QTest::newRow("off every screen: centred")
            << WindowProps { 800, 600, 3000.0, 5000.0 } << QRect(560, 240, 800, 600);
        QTest::newRow("title above the screen: centred")
            << WindowProps { 800, 600, -300.0, 10.0 } << QRect(560, 240, 800, 600);
        QTest::newRow("below the minimum") << WindowProps { 100, 100, 0.0, 0.0 } << QRect(0, 0, 380, 400);
        QTest::newRow("larger than the screen")
            << WindowProps { 4000, 3000, std::nullopt, std::nullopt } << QRect(0, 0, 1920, 1080);
    }

    void windowGeometry()
    {
        QFETCH(WindowProps, props);
        QFETCH(QRect, expected);
        const QList<QRect> screens { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024) };
        QCOMPARE(WindowGeometry::restored(props, screens), expected);
        const WindowProps after = WindowGeometry::moved(WindowGeometry::resized(props, { 700, 500 }), { 5, 6 });
        QCOMPARE(WindowGeometry::restored(after, screens), QRect(5, 6, 700, 500));
    }

    void windowGeometryIsRestoredAndKept()
    {
        rig.container->settings().windowSetting.setValue(WindowProps { 620, 440, 40.0, 30.0 });
        MainWindow main;
        main.attach(*rig.controller, *rig.container);
        QCOMPARE(main.size(), QSize(620, 440));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.resize(700, 500);
        QTRY_COMPARE(rig.container->settings().windowSetting.value().width, 700.0);
        QCOMPARE(rig.container->settings().windowSetting.value().height, 500.0);
    }

    void closingHidesOrExitsBySetting()
    {
        FakeWindow window;
        shell.setWindow(std::shared_ptr<WindowShell>(&window, [](WindowShell*) {}));
        MainWindow main;
        main.attach(*rig.controller, *rig.container);
        QCloseEvent close;
        QApplication::sendEvent(&main, &close);
        QVERIFY(!close.isAccepted());
        QTRY_COMPARE(window.calls, QStringList { u"hide"_s });
        // The exit's own close goes through.
        main.closeForExit();
        QVERIFY(!main.isVisible());
        shell.setWindow(std::make_shared<PlaceholderWindow>());
    }

    // Only a pre-release build shows the ribbon; it stays in the corner and lets clicks through.
    void preReleaseBannerOnlyBeforeRelease()
    {
        QWidget window;
        window.resize(600, 400);
        QVERIFY(!PreReleaseBanner::install(window, false));
        QVERIFY(!window.findChild<PreReleaseBanner*>());
        PreReleaseBanner* banner = PreReleaseBanner::install(window, true);
        QVERIFY(banner);
        QCOMPARE(banner->geometry(), QRect(600 - PreReleaseBanner::size, 0, PreReleaseBanner::size, PreReleaseBanner::size));
        window.show();
        window.resize(700, 400);
        QCOMPARE(banner->x(), 700 - PreReleaseBanner::size);
        QVERIFY(banner->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void connectivityChangesReachTheCallback()
    {
        FakeConnectivity connectivity;
        QList<QStringList> seen;
        ConnectivityManager manager(connectivity, [&seen](const QStringList& kinds) { seen << kinds; });
        connectivity.emitChange({ u"wifi"_s, u"vpn"_s });
        QCOMPARE(seen, (QList<QStringList> { { u"wifi"_s, u"vpn"_s } }));
    }
};

KARVO_TEST_GUI_MAIN(TestShellManagers)
#include "tst_shell_managers.moc"
