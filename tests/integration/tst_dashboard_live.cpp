// The dashboard against the demo service and the stand-in core: signed in and bootstrapped, the
// page shows every layer with live data (map, shade, the sheet's account card and node card, the
// status pill and the chips of a running proxy, the notice bar's place), pops the service's
// newest tagged notice up once, and follows the core as the proxy starts and stops.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/debouncer.h"
#include "common/json.h"
#include "controller/app_controller.h"
#include "controller/delay_tester.h"
#include "controller/global_state.h"
#include "controller/subscription_bootstrap.h"
#include "controller/subscription_profiles.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "core_home.h"
#include "core_stack.h"
#include "demo_service.h"
#include "l10n/app_localizations.h"
#include "memory_secret_store.h"
#include "platform/app_path.h"
#include "platform/preferences.h"
#include "platform/service_host.h"
#include "providers/provider_container.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "service/config_service.h"
#include "service/service_settings.h"
#include "test_main.h"
#include "ui/pages/notice/notice_rendering.h"
#include "ui/views/dashboard/dashboard_overlay.h"
#include "ui/views/dashboard/dashboard_sheet.h"
#include "ui/views/dashboard/dashboard_view.h"
#include "ui/views/dashboard/map/tile_map_background.h"
#include "ui/views/dashboard/proxy_selector.h"
#include "ui/views/dashboard/quick_connect.h"
#include "ui/views/dashboard/user_subscription_card.h"
#include "ui/widgets/animation_controller.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using karvo::test::awaitTask;
using karvo::test::CoreStack;
using karvo::test::MemorySecretStore;

class TestDashboardLive : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    std::unique_ptr<standin::DemoService> _demo;
    std::unique_ptr<Preferences> _preferences;
    std::unique_ptr<ApiService> _api;
    std::unique_ptr<ConfigService> _config;
    CoreStack _stack;
    std::unique_ptr<DelayTester> _tester;
    std::unique_ptr<SubscriptionProfiles> _profiles;
    std::unique_ptr<SubscriptionBootstrap> _bootstrap;
    QList<PopupNotice> _popups;

    DashboardView::Services services()
    {
        DashboardView::Services s;
        s.ref = _stack.container.get();
        s.controller = _stack.controller.get();
        s.tester = _tester.get();
        s.profiles = _profiles.get();
        s.api = _api.get();
        ConfigService* config = _config.get();
        ApiService* api = _api.get();
        s.fetchConfig = [config]() -> QCoro::Task<RemoteConfig> { return config->fetchConfig(); };
        s.fetchNotices = [api]() -> QCoro::Task<QList<Notice>> { return api->fetchNotices(); };
        s.showNotice = [this](QWidget*, const PopupNotice& notice) { _popups << notice; };
        s.noticeBar = [] { return new ScrollingNoticeBar; };
        s.noticeDelay = 0ms;
        s.noticeShowDelay = 0ms;
        return s;
    }

    static bool inside(const QWidget* layer, const QWidget* view)
    {
        return layer->isVisible() && !layer->geometry().isEmpty() && view->rect().contains(layer->geometry());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.path());
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        AnimationController::setTimeDilation(0);
        QVERIFY(test::writeCoreGeoFiles(_home.path()));
        QDir().mkpath(appPath().profilesPath());
    }

    void init()
    {
        _demo = std::make_unique<standin::DemoService>(QStringLiteral(KARVO_DEMO_FIXTURES));
        QVERIFY(_demo->listen() != 0);
        setServiceSettings(ServiceSettings::forBase(_demo->baseUrl()));
        setSelectedServiceBaseUrl(_demo->apiBaseUrl());
        _preferences
            = std::make_unique<Preferences>(_home.filePath(u"prefs.json"_s), std::make_shared<MemorySecretStore>());
        _api = std::make_unique<ApiService>(*_preferences);
        _api->setRetryWait([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        _api->updateBaseUrl();
        _config = std::make_unique<ConfigService>(*_api);

        _stack.build(_home.filePath(u"core.sock"_s), 8s);
        _stack.state->setPackageInfo(PackageInfo { u"Karvo"_s, u"2.3.4"_s });
        _stack.controller->setHooks(_stack.quietHooks());
        _stack.controller->bind(*_stack.container);
        awaitTask(_stack.controller->_connectCore());
        awaitTask(_stack.controller->_initCore());
        QVERIFY(awaitTask(_stack.controller->applyProfile(true)));

        _tester = std::make_unique<DelayTester>(*_stack.controller);
        _profiles = std::make_unique<SubscriptionProfiles>(*_stack.controller, *_api);
        _bootstrap
            = std::make_unique<SubscriptionBootstrap>(*_stack.controller, *_api, *_profiles, *_tester, accountState());
        accountState().clear();
        accountState().setSubscriptionStatus(SubscriptionStatus::initial());
        dashboardRunState() = DashboardRunState {};
        _popups.clear();
    }

    void cleanup()
    {
        _bootstrap.reset();
        _stack.stopCore();
        _profiles.reset();
        _tester.reset();
        _stack.release();
        _config.reset();
        _api.reset();
        _preferences.reset();
        _demo.reset();
    }

    void everyLayerWithLiveData()
    {
        awaitTask(_api->login(_demo->demoEmail(), _demo->demoPassword()));
        awaitTask(_bootstrap->checkSubscriptionAndLoadConfig(true), 60'000);
        const auto hasGroup = [this] {
            const QList<Group> groups = _stack.container->app().groups.value();
            return std::any_of(groups.begin(), groups.end(), [](const Group& g) { return g.name == u"Proxy"_s; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(hasGroup(), 15'000);
        _stack.container->app().init.setValue(true);

        auto view = std::make_unique<DashboardView>(services());
        view->resize(1280, 800);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));

        // The map draws its tiles; the shade and the sheet sit at the bottom.
        QTRY_VERIFY(view->mapLayer()->hasDrawn());
        QCOMPARE(view->mapLayer()->geometry(), view->rect());
        QCOMPARE(view->mapLayer()->markers(), _stack.container->derived().mapNodeMarkers().value());
        QVERIFY(inside(view->gradient(), view.get()));
        QCOMPARE(view->gradient()->geometry().bottom(), view->rect().bottom());
        QVERIFY(inside(view->sheet(), view.get()));
        QCOMPARE(view->sheet()->geometry().bottom(), view->rect().bottom());

        // The sheet: the account card loaded from the service, the node card on the core's
        // group, and the controls of a valid subscription.
        DashboardControls* controls = view->controls();
        QTRY_COMPARE_WITH_TIMEOUT(controls->subscriptionCard()->state(), UserSubscriptionCard::State::data, 15'000);
        QVERIFY(controls->subscriptionCard()->actionButton()->isVisible()
            || !controls->subscriptionCard()->view().button.has_value());
        ProxySelector* selector = controls->proxySelector();
        QTRY_VERIFY(selector->groupName().has_value());
        QVERIFY(selector->isUsable());
        QTRY_COMPARE(selector->text(), _stack.controller->getSelectedProxyName(*selector->groupName()));
        QVERIFY(controls->controlsShown());
        QVERIFY(controls->connectButton()->isVisible());
        QVERIFY(view->sheet()->height() >= controls->height());

        // The top row: the pill on the connected core with the version, the round buttons.
        QTRY_COMPARE(view->statusPill()->button()->status(), CoreStatus::connected);
        QCOMPARE(view->statusPill()->versionText(), u"V2.3.4"_s);
        QVERIFY(inside(view->statusPill(), view.get()));
        QVERIFY(inside(view->noticeButton(), view.get()));
        QVERIFY(inside(view->featuresButton(), view.get()));
        QVERIFY(view->noticeBar());
        QCOMPARE(view->noticeBar()->parentWidget(), view.get());
        QVERIFY(!view->timeChip()->isVisible());

        // The service's newest tagged notice pops up once.
        QTRY_COMPARE_WITH_TIMEOUT(_popups.size(), 1, 15'000);
        QCOMPARE(_popups.first().title, u"春节假期客服安排"_s);
        QVERIFY(_popups.first().content.startsWith(u"## 春节客服安排"_s));

        // The proxy starts: the chips come with the running time and the speed.
        awaitTask(_stack.controller->updateStatus(true), 30'000);
        QTRY_VERIFY_WITH_TIMEOUT(view->timeChip()->isVisible(), 15'000);
        QVERIFY(inside(view->timeChip(), view.get()) && inside(view->speedChip(), view.get()));
        QVERIFY(view->timeChip()->parts().value(0).text.startsWith(u"00:00:"_s));
        QCOMPARE(view->speedChip()->parts().size(), 2);
        QVERIFY(view->speedChip()->parts().value(0).text.endsWith(u"/s"_s));
        QVERIFY(controls->connectButton()->isRunning());
        QVERIFY(!view->grab().toImage().isNull());

        awaitTask(_stack.controller->updateStatus(false), 30'000);
        QTRY_VERIFY(!view->timeChip()->isVisible());
        QVERIFY(!controls->connectButton()->isRunning());

        // A second page of the run: no second popup.
        view = std::make_unique<DashboardView>(services());
        view->show();
        QTest::qWait(50);
        QCOMPARE(_popups.size(), 1);
    }
};

KARVO_TEST_GUI_MAIN(TestDashboardLive)
#include "tst_dashboard_live.moc"
