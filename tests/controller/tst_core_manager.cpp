#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/clock.h"
#include "common/debouncer.h"
#include "common/print.h"
#include "controller/app_controller.h"
#include "controller/core_manager.h"
#include "controller_rig.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_messages.h"
#include "fake_core.h"
#include "fake_messages.h"
#include "fake_shell.h"
#include "l10n/app_localizations.h"
#include "ops_fixtures.h"
#include "platform/app_path.h"
#include "providers/provider_container.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;

namespace {
CoreEvent eventOf(CoreEventType type, Json data)
{
    CoreEvent event;
    event.type = type;
    event.data = std::move(data);
    return event;
}

Json logData(const char* level, const QString& payload)
{
    Json data = Json::object();
    data["LogLevel"] = level;
    data["Payload"] = payload.toStdString();
    return data;
}

Json delayData(int index)
{
    Json data = Json::object();
    data["name"] = "node-" + std::to_string(index);
    data["url"] = "https://probe.example/204";
    data["value"] = 100 + index;
    return data;
}

ExternalProvider providerOf(const QString& name, int count)
{
    ExternalProvider provider;
    provider.name = name;
    provider.type = u"Proxy"_s;
    provider.count = count;
    provider.vehicleType = u"HTTP"_s;
    provider.updateAt = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    return provider;
}
} // namespace

class TestCoreManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    ControllerRig _rig;
    std::unique_ptr<CoreManager> _manager;
    bool _foreground = true;

    void makeManager()
    {
        _manager = std::make_unique<CoreManager>(*_rig.controller, *_rig.container, *_rig.events);
        _manager->setIsForeground([this] { return _foreground; });
    }

    void useProfiles(QList<qint64> ids, qint64 current)
    {
        QList<Profile> profiles;
        for (qint64 id : ids) {
            Profile profile;
            profile.id = id;
            profile.label = u"p%1"_s.arg(id);
            profiles << profile;
        }
        _rig.container->database().profiles().setValue(profiles);
        _rig.container->settings().currentProfileId.setValue(current);
    }

    // The core was last set up with the current profile as it is now.
    void settleSetup(qint64 id)
    {
        QTRY_VERIFY(_rig.container->derived().currentSetupState().value().has_value());
        QTRY_VERIFY(_rig.container->derived().currentSetupState().value()->profileId == id);
        _rig.state->lastSetupState = _rig.container->derived().currentSetupState().value();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.path());
    }

    void init()
    {
        _rig.build();
        _rig.attach(ControllerHooks {});
        _foreground = true;
    }

    void cleanup()
    {
        _manager.reset();
        _rig.reset();
    }

    void logsAndTheirNotifications_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("shown");

        QTest::newRow("empty configuration file")
            << u"error"_s << u"Configuration file /h/config.yaml IS EMPTY"_s << false;
        QTest::newRow("missing file without stat")
            << u"error"_s << u"open rules.txt: no such file or directory"_s << true;
        QTest::newRow("missing config.yaml")
            << u"error"_s << u"stat /home/u/Karvo/config.yaml: no such file or directory"_s << false;
        QTest::newRow("missing mihomo folder") << u"error"_s << u"Stat /root/.config/mihomo: No such file"_s << false;
        QTest::newRow("other error") << u"error"_s << u"proxy group Proxy is broken"_s << true;
        QTest::newRow("warning") << u"warning"_s << u"open rules.txt: no such file or directory"_s << false;
    }

    void logsAndTheirNotifications()
    {
        QFETCH(QString, level);
        QFETCH(QString, payload);
        QFETCH(bool, shown);

        makeManager();
        const std::string levelText = level.toStdString();
        _rig.events->sendEvent(eventOf(CoreEventType::log, logData(levelText.c_str(), payload)));
        QTRY_COMPARE(_rig.container->app().logs.value().list().size(), 1);
        QCOMPARE(_rig.container->app().logs.value().list().first().payload, payload);
        QCOMPARE(_rig.messages->notifiers, shown ? QStringList { payload } : QStringList {});
    }

    void malformedEventsAreSkipped()
    {
        makeManager();
        Json noPayload = Json::object();
        noPayload["LogLevel"] = 7;
        _rig.events->sendEvent(eventOf(CoreEventType::log, noPayload));
        _rig.events->sendEvent(eventOf(CoreEventType::delay, Json::object()));
        _rig.events->sendEvent(eventOf(CoreEventType::log, logData("info", u"fine"_s)));
        QTRY_COMPARE(_rig.container->app().logs.value().list().size(), 1);
        QVERIFY(_rig.container->app().delayDataSource.value().isEmpty());
    }

    void burstOfDelaysRefreshesGroupsOnce()
    {
        _rig.fake->answer(ActionMethod::getProxies, proxiesSnapshot());
        makeManager();
        for (int i = 0; i < 10; ++i) {
            _rig.events->sendEvent(eventOf(CoreEventType::delay, delayData(i)));
            _rig.clock.advance(200);
        }
        QTRY_COMPARE(_rig.container->app().delayDataSource.value().value(u"https://probe.example/204"_s).size(), 10);
        _rig.clock.advance(CoreManager::eventDebounce.count() - 1);
        QVERIFY(!_rig.debouncer->isPending(FunctionTag::updateGroups));
        _rig.clock.advance(1);
        QVERIFY(_rig.debouncer->isPending(FunctionTag::updateGroups));
        _rig.clock.advance(600);
        QTRY_COMPARE(_rig.fake->count(ActionMethod::getProxies), 1);
        QTRY_VERIFY(!_rig.container->app().groups.value().isEmpty());
        QCOMPARE(_rig.fake->count(ActionMethod::getProxies), 1);
    }

    void requestsAreListed()
    {
        makeManager();
        TrackerInfo info;
        info.id = u"c1"_s;
        _manager->onRequest(info);
        QCOMPARE(_rig.container->app().requests.value().list().size(), 1);
    }

    void loadedProviderIsReplaced()
    {
        _rig.container->app().providers.setValue({ providerOf(u"p1"_s, 1), providerOf(u"p2"_s, 2) });
        const ExternalProvider loaded = providerOf(u"p1"_s, 40);
        _rig.fake->answer(ActionMethod::getExternalProvider, Json(json::toJson(loaded).dump()));
        _rig.fake->answer(ActionMethod::getProxies, proxiesSnapshot());
        makeManager();
        _rig.events->sendEvent(eventOf(CoreEventType::loaded, Json("p1")));
        QTRY_COMPARE(_rig.container->app().providers.value().first().count, 40);
        QCOMPARE(_rig.container->app().providers.value().last().count, 2);
        QVERIFY(_rig.fake->dataOf(ActionMethod::getExternalProvider) == QList<Json> { Json("p1") });
        _rig.clock.advance(CoreManager::eventDebounce.count() + 600);
        QTRY_COMPARE(_rig.fake->count(ActionMethod::getProxies), 1);
        QTRY_VERIFY(!_rig.container->app().groups.value().isEmpty());
    }

    void crashDisconnectsOnce_data()
    {
        QTest::addColumn<bool>("foreground");
        QTest::newRow("foreground") << true;
        QTest::newRow("background") << false;
    }

    // A lost core is reported once, however many times its loss is told, and started again.
    void crashDisconnectsOnce()
    {
        QFETCH(bool, foreground);
        _foreground = foreground;
        QStringList lines;
        commonPrint().setAppLogSink([&lines](const QString& line, LogLevel) { lines << line; });
        _rig.fake->answer(ActionMethod::getProxies, proxiesSnapshot());
        makeManager();
        awaitTask(_rig.controller->_connectCore());
        awaitTask(_rig.controller->_initCore());
        Holder<CoreStatus>& status = _rig.container->app().coreStatus;
        QCOMPARE(status.value(), CoreStatus::connected);
        QSignalSpy statusChanges(&status, &HolderBase::changed);
        _rig.events->sendEvent(eventOf(CoreEventType::crash, Json("core panicked")));
        _rig.events->sendEvent(eventOf(CoreEventType::crash, Json("it closed its connection")));
        QTRY_VERIFY(!statusChanges.isEmpty());
        QTRY_VERIFY(!lines.filter(u"KarvoCore restart finished"_s).isEmpty());
        QCOMPARE(status.value(), CoreStatus::connected);
        QCOMPARE(_rig.messages->notifiers,
            foreground ? QStringList { l10n().coreLostRestarting() + u"\nCause: core panicked"_s } : QStringList {});
        QCOMPARE(lines.filter(u"KarvoCore was lost while"_s).size(), 1);
        QCOMPARE(lines.filter(u"KarvoCore was lost while running: core panicked"_s).size(), 1);
        QCOMPARE(lines.filter(u"starting KarvoCore again (1 of 3)"_s).size(), 1);
        QVERIFY(_rig.fake->shutdowns >= 1);
        commonPrint().setAppLogSink({});
    }

    void logStreamFollowsTheSetting()
    {
        AppSettingProps setting;
        setting.openLogs = true;
        _rig.container->settings().appSetting.setValue(setting);
        makeManager();
        QTRY_COMPARE(_rig.fake->count(ActionMethod::startLog), 1);
        QCOMPARE(_rig.fake->count(ActionMethod::stopLog), 0);

        setting.testUrl = u"https://other.example/204"_s; // unrelated to the log stream
        _rig.container->settings().appSetting.setValue(setting);
        setting.openLogs = false;
        _rig.container->settings().appSetting.setValue(setting);
        QTRY_COMPARE(_rig.fake->count(ActionMethod::stopLog), 1);
        QTest::qWait(20);
        QCOMPARE(_rig.fake->count(ActionMethod::startLog), 1);
        QCOMPARE(_rig.fake->count(ActionMethod::stopLog), 1);
    }

    // Hidden in the tray the stream stays open: the log page shows what came meanwhile.
    void hiddenWindowKeepsCollectingLogs()
    {
        auto window = std::make_shared<FakeWindow>();
        shell().setWindow(window);
        const auto restore = qScopeGuard([] { shell().setWindow(std::make_shared<PlaceholderWindow>()); });
        AppSettingProps setting;
        setting.openLogs = true;
        _rig.container->settings().appSetting.setValue(setting);
        makeManager();
        QTRY_COMPARE(_rig.fake->count(ActionMethod::startLog), 1);

        awaitTask(window->hide());
        QCoreApplication::processEvents();
        window->shown = true;
        _rig.controller->windowShown();
        setting.openLogs = false;
        _rig.container->settings().appSetting.setValue(setting);
        QTRY_COMPARE(_rig.fake->count(ActionMethod::stopLog), 1);
        QCOMPARE(_rig.fake->count(ActionMethod::startLog), 1);
    }

    void liveSettingsReachTheCore()
    {
        makeManager();
        QVERIFY(!_rig.debouncer->isPending(FunctionTag::updateConfig));
        _rig.container->settings().appSetting.setValue(AppSettingProps {}); // not a core setting
        QVERIFY(!_rig.debouncer->isPending(FunctionTag::updateConfig));
        _rig.container->settings().patchClashConfig.update([](const ClashConfig& patch) {
            ClashConfig next = patch;
            next.mode = Mode::global;
            return next;
        });
        QVERIFY(_rig.debouncer->isPending(FunctionTag::updateConfig));
        _rig.clock.advance(600);
        QTRY_COMPARE(_rig.fake->count(ActionMethod::updateConfig), 1);
    }

    void changedSetupIsAppliedAgain()
    {
        useProfiles({ 1, 2 }, 1);
        _rig.container->app().init.setValue(true);
        makeManager();
        settleSetup(1);

        // The DNS section counts only while it overrides the profile's: no apply yet.
        _rig.container->settings().patchClashConfig.update([](const ClashConfig& patch) {
            ClashConfig next = patch;
            next.dns.enable = !patch.dns.enable;
            return next;
        });
        QTRY_VERIFY(_rig.container->derived().currentSetupState().value()->dns
            == _rig.container->settings().patchClashConfig.value().dns);
        QVERIFY(!_rig.debouncer->isPending(FunctionTag::applyProfile));

        // Overriding DNS changes what the core loads.
        _rig.container->settings().overrideDns.setValue(true);
        QTRY_VERIFY(_rig.debouncer->isPending(FunctionTag::applyProfile));
    }

    void newProfileIsSetUpFully()
    {
        _rig.fake->answer(ActionMethod::getConfig, Json::object());
        useProfiles({ 1, 2 }, 1);
        makeManager();
        settleSetup(1);
        DelayMap delays;
        delays[u"https://probe.example/204"_s][u"node"_s] = 30;
        _rig.container->app().delayDataSource.setValue(delays);

        // Before start-up has finished, nothing is set up.
        _rig.container->settings().currentProfileId.setValue(2);
        settleSetup(2);
        QCOMPARE(_rig.container->app().delayDataSource.value().size(), 1);

        _rig.container->app().init.setValue(true);
        _rig.container->settings().currentProfileId.setValue(1);
        QTRY_VERIFY(_rig.container->app().delayDataSource.value().isEmpty());
        QCOMPARE(_rig.container->app().logs.value().maxLength(), 500);
        QCOMPARE(_rig.container->app().requests.value().maxLength(), 500);
        QTRY_VERIFY(_rig.fake->count(ActionMethod::setupConfig) >= 1);
        // The apply ends with the providers; nothing of it is left running.
        QTRY_VERIFY(_rig.fake->count(ActionMethod::getExternalProviders) >= 1);
    }
};

KARVO_TEST_MAIN(TestCoreManager)
#include "tst_core_manager.moc"
