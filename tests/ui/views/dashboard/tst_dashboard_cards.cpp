// The dashboard's cards: what the account card shows for a record, the node card's texts and
// colours, the quick-connect rules, the mode switch, and the cards against the controller's
// state (overlapping loads, the selector's alert, the sheet closing on a choice).

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include "await_task.h"
#include "common/debouncer.h"
#include "controller/delay_tester.h"
#include "controller/subscription_profiles.h"
#include "controller_rig.h"
#include "demo_service.h"
#include "l10n/app_localizations.h"
#include "memory_secret_store.h"
#include "platform/preferences.h"
#include "platform/service_host.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "test_main.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/open_plan_detail.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/theme.h"
#include "ui/views/config/config_pages.h"
#include "ui/views/dashboard/proxy_selector.h"
#include "ui/views/dashboard/quick_connect.h"
#include "ui/views/dashboard/quick_option_cards.h"
#include "ui/views/dashboard/user_subscription_card.h"
#include "ui/views/kit/animated_height_box.h"
#include "ui/views/proxies/proxies_pages.h"
#include "ui/views/proxies/proxies_tab_view.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/donut_chart.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/switch.h"
#include "ui/widgets/tooltip_text.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(SubscriptionAction)
Q_DECLARE_METATYPE(QuickOption)
Q_DECLARE_METATYPE(SubscriptionUsage)
Q_DECLARE_METATYPE(ServiceError::Kind)

namespace {

constexpr qint64 gib = 1073741824LL;
constexpr qint64 hourSeconds = 3600;
constexpr qint64 daySeconds = 24 * hourSeconds;
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'750'000'000);

SubscribeInfo record(qint64 planId, std::optional<qint64> expiresIn, qint64 usedGib, qint64 quotaGib,
    std::optional<qint64> resetDay = std::nullopt)
{
    SubscribeInfo info;
    info.plan.id = planId;
    if (expiresIn)
        info.expiredAt = now.toSecsSinceEpoch() + *expiresIn;
    info.u = usedGib * gib / 4;
    info.d = usedGib * gib - info.u;
    info.transferEnable = quotaGib * gib;
    info.resetDay = resetDay;
    return info;
}

Group proxyGroup(const QString& name, QStringList proxies)
{
    Group g;
    g.name = name;
    for (const QString& proxy : proxies)
        g.all << Proxy { proxy, u"Shadowsocks"_s, std::nullopt };
    return g;
}

} // namespace

class TestDashboardCards : public QObject
{
    Q_OBJECT

private:
    ControllerRig _rig;
    std::unique_ptr<DelayTester> _tester;
    QTemporaryDir _home;
    std::unique_ptr<Preferences> _preferences;
    std::unique_ptr<ApiService> _api;
    std::unique_ptr<SubscriptionProfiles> _profiles;

    ProviderContainer& container() { return *_rig.container; }

    void useGroups(const QList<Group>& groups, const QMap<QString, QString>& selected = {})
    {
        Profile profile;
        profile.id = 1;
        profile.label = u"p"_s;
        profile.selectedMap = selected;
        if (!groups.isEmpty())
            profile.currentGroupName = groups.first().name;
        container().database().profiles().setValue({ profile });
        container().settings().currentProfileId.setValue(1);
        container().app().groups.setValue(groups);
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        AnimationController::setTimeDilation(0);
        // The proxy sheet's tabs and the switch cards' rows come from their own features.
        registerProxiesPages();
        registerConfigPages();
    }

    void init()
    {
        _rig.build();
        _rig.attach({});
        _tester = std::make_unique<DelayTester>(*_rig.controller, [](QString url, QString name) -> QCoro::Task<Delay> {
            co_return Delay { name, url, 80 };
        });
        _preferences = std::make_unique<Preferences>(
            _home.filePath(u"prefs.json"_s), std::make_shared<karvo::test::MemorySecretStore>());
        _api = std::make_unique<ApiService>(*_preferences);
        _profiles = std::make_unique<SubscriptionProfiles>(*_rig.controller, *_api);
        accountState().clear();
        accountState().setSubscriptionStatus(SubscriptionStatus::initial());
    }

    void cleanup()
    {
        _profiles.reset();
        _api.reset();
        _preferences.reset();
        _tester.reset();
        _rig.reset();
    }

    // ---- the account card's view --------------------------------------------------------

    void subscriptionView_data()
    {
        QTest::addColumn<SubscribeInfo>("info");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<bool>("urgent");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<SubscriptionUsage>("level");
        QTest::addColumn<std::optional<QString>>("reset");
        QTest::addColumn<std::optional<QString>>("button");
        QTest::addColumn<bool>("buttonUrgent");

        const std::optional<QString> none;
        QTest::newRow("no plan") << record(0, 40 * daySeconds, 0, 0) << u"2025-07-25"_s << false
                                 << u"0.00 GB / 0.00 GB"_s << SubscriptionUsage::normal << none
                                 << std::optional(u"Buy a plan"_s) << false;
        QTest::newRow("3 days left") << record(2, 3 * daySeconds + hourSeconds, 10, 100, 12) << u"2025-06-18"_s << true
                                     << u"10.00 GB / 100.00 GB"_s << SubscriptionUsage::normal << none
                                     << std::optional(u"Remaining 3 days,renew now"_s) << true;
        QTest::newRow("5 hours ago") << record(2, -5 * hourSeconds, 10, 100) << u"Expired"_s << true
                                     << u"10.00 GB / 100.00 GB"_s << SubscriptionUsage::normal << none
                                     << std::optional(u"Today expired, renew now"_s) << true;
        QTest::newRow("30 hours ago") << record(2, -30 * hourSeconds, 10, 100) << u"Expired"_s << true
                                      << u"10.00 GB / 100.00 GB"_s << SubscriptionUsage::normal << none
                                      << std::optional(u"Already expired, renew now"_s) << true;
        QTest::newRow("85 of 100, 20 days")
            << record(2, 20 * daySeconds, 85, 100, 12) << u"2025-07-05"_s << false << u"85.00 GB / 100.00 GB"_s
            << SubscriptionUsage::high << std::optional(u"Traffic will reset in 12 days"_s)
            << std::optional(u"Buy Reset Package"_s) << false;
        QTest::newRow("95 percent") << record(2, 20 * daySeconds, 95, 100) << u"2025-07-05"_s << false
                                    << u"95.00 GB / 100.00 GB"_s << SubscriptionUsage::critical << none
                                    << std::optional(u"Buy Reset Package"_s) << false;
        QTest::newRow("quiet plan") << record(2, 40 * daySeconds, 12, 100, 3) << u"2025-07-25"_s << false
                                    << u"12.00 GB / 100.00 GB"_s << SubscriptionUsage::normal
                                    << std::optional(u"Traffic will reset in 3 days"_s)
                                    << std::optional(u"Renew Plan"_s) << false;
        QTest::newRow("no expiry") << record(2, std::nullopt, 10, 100, 12) << u"Infinite"_s << true
                                   << u"10.00 GB / 100.00 GB"_s << SubscriptionUsage::normal << none << none << false;
        QTest::newRow("over quota") << record(2, std::nullopt, 130, 100) << u"Infinite"_s << true
                                    << u"130.00 GB / 100.00 GB"_s << SubscriptionUsage::critical << none << none
                                    << false;
    }

    void subscriptionView()
    {
        QFETCH(SubscribeInfo, info);
        QFETCH(QString, expiry);
        QFETCH(bool, urgent);
        QFETCH(QString, usage);
        QFETCH(SubscriptionUsage, level);
        QFETCH(std::optional<QString>, reset);
        QFETCH(std::optional<QString>, button);
        QFETCH(bool, buttonUrgent);
        const UserSubscriptionView view = userSubscriptionView(info, now);
        QCOMPARE(view.expiryText, expiry);
        QCOMPARE(view.expiryUrgent, urgent);
        QCOMPARE(view.usageText, usage);
        QCOMPARE(view.usage, level);
        QCOMPARE(view.resetText, reset);
        QCOMPARE(view.button.has_value(), button.has_value());
        if (button) {
            QCOMPARE(view.button->label, *button);
            QCOMPARE(view.button->urgent, buttonUrgent);
            QCOMPARE(view.button->reset, *button == u"Buy Reset Package"_s);
        }
        QVERIFY(view.progress >= 0 && view.progress <= 1);
    }

    void actionButtonSinksAlongTheEaseInOutCurve()
    {
        AnimationController::setTimeDilation(1);
        SubscriptionActionButton button;
        button.resize(200, 40);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mousePress(&button, Qt::LeftButton);
        button.pressAnimation()->setElapsed(75);
        // Half the time, half the way on the symmetric ease-in-out curve.
        QVERIFY(qAbs(button.scale() - 0.975) < 1e-6);
        button.pressAnimation()->finish();
        QVERIFY(qAbs(button.scale() - 0.95) < 1e-9);
        QTest::mouseRelease(&button, Qt::LeftButton);
        button.pressAnimation()->setElapsed(75);
        QVERIFY(qAbs(button.scale() - 0.975) < 1e-6);
        button.pressAnimation()->finish();
        AnimationController::setTimeDilation(0);
        QCOMPARE(button.scale(), 1.0);
    }

    void planDetailErrors_data()
    {
        QTest::addColumn<ServiceError::Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("timeout") << ServiceError::Kind::timeout << u"whatever"_s
                                 << u"Network connection timeout, please check your network and try again"_s;
        QTest::newRow("network") << ServiceError::Kind::network << u"SocketException: refused"_s
                                 << u"Network connection failed, please check your network settings"_s;
        QTest::newRow("signed out") << ServiceError::Kind::notLoggedIn << u"x"_s
                                    << u"Login status has expired, please log in again"_s;
        // A server text that merely mentions a time-out is shown as it is.
        QTest::newRow("server") << ServiceError::Kind::server << u"Exception: TimeoutException in plan"_s
                                << u"TimeoutException in plan"_s;
    }

    void planDetailErrors()
    {
        QFETCH(ServiceError::Kind, kind);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(planDetailErrorText(ServiceError(message, kind)), shown);
    }

    // ---- the node card's texts and colours ----------------------------------------------

    void selectorTexts_data()
    {
        QTest::addColumn<bool>("hasProxies");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<std::optional<QString>>("proxy");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("text");
        const std::optional<QString> none;
        QTest::newRow("proxy") << true << true << std::optional(u"日本 01"_s) << none << u"日本 01"_s;
        QTest::newRow("no proxy") << true << true << none << none << u"No nodes available"_s;
        QTest::newRow("unusable, message")
            << true << false << std::optional(u"n"_s) << std::optional(u"Expired!"_s) << u"Expired!"_s;
        QTest::newRow("unusable") << false << false << none << none << u"Invalid subscription"_s;
        QTest::newRow("no proxies") << false << true << none << none << u"Click to update nodes"_s;
    }

    void selectorTexts()
    {
        QFETCH(bool, hasProxies);
        QFETCH(bool, usable);
        QFETCH(std::optional<QString>, proxy);
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, text);
        QCOMPARE(proxySelectorText(hasProxies, usable, proxy, SubscriptionStatus { false, message }), text);
    }

    void delayBadges_data()
    {
        QTest::addColumn<std::optional<int>>("delay");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("never") << std::optional<int>() << QString() << QColor();
        QTest::newRow("running") << std::optional(0) << QString() << QColor();
        QTest::newRow("timeout") << std::optional(-1) << QString() << QColor();
        QTest::newRow("99") << std::optional(99) << u"99ms"_s << QColor(0x4C, 0xAF, 0x50);
        QTest::newRow("100") << std::optional(100) << u"100ms"_s << QColor(0xFF, 0x98, 0x00);
        QTest::newRow("200") << std::optional(200) << u"200ms"_s << QColor(0xF4, 0x43, 0x36);
    }

    void delayBadges()
    {
        QFETCH(std::optional<int>, delay);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(delayBadgeText(delay).value_or(QString()), text);
        if (color.isValid())
            QCOMPARE(delayBadgeColor(*delay), color);
    }

    void selectorGroup()
    {
        QCOMPARE(selectorGroupName({}), std::nullopt);
        QCOMPARE(selectorGroupName({ u"Proxy"_s, u"GLOBAL"_s }), u"GLOBAL"_s);
        QCOMPARE(selectorGroupName({ u"Proxy"_s, u"global-auto"_s }), u"global-auto"_s);
        QCOMPARE(selectorGroupName({ u"Proxy"_s, u"Auto"_s }), u"Proxy"_s);
    }

    // ---- the node card and its sheet -----------------------------------------------------

    void selectorWithoutGroups()
    {
        QWidget window;
        window.resize(800, 600);
        setRootWindow(&window);
        auto* selector = new ProxySelector(container(), *_rig.controller, *_tester, *_profiles, &window);
        window.show();

        accountState().setSubscriptionStatus(SubscriptionStatus::validStatus());
        QVERIFY(selector->isUsable());
        QCOMPARE(selector->text(), u"Click to update nodes"_s);
        QVERIFY(selector->badgeText().isEmpty());

        // No groups, no subscription profile, no verdict: muted, and activation explains.
        accountState().setSubscriptionStatus(SubscriptionStatus::initial());
        QVERIFY(!selector->isUsable());
        QCOMPARE(selector->text(), u"Invalid subscription"_s);
        selector->activate();
        QCOMPARE(currentSnackBarText(&window), u"Your subscription status is abnormal, please check your plan"_s);
        QCOMPARE(currentSnackBarBackground(&window), std::optional<QColor>(fixedColors::red));
        QVERIFY(!selector->sheet());
        clearSnackBars(&window);
        setRootWindow(nullptr);
    }

    void selectorFollowsGlobalGroupAndDelay()
    {
        QWidget window;
        window.resize(800, 600);
        auto* selector = new ProxySelector(container(), *_rig.controller, *_tester, *_profiles, &window);
        window.show();
        useGroups({ proxyGroup(u"Proxy"_s, { u"a"_s, u"b"_s }), proxyGroup(u"GLOBAL"_s, { u"b"_s, u"a"_s }) },
            { { u"GLOBAL"_s, u"a"_s } });
        container().settings().patchClashConfig.setValue([] {
            ClashConfig patch;
            patch.mode = Mode::global;
            return patch;
        }());
        QTRY_COMPARE(selector->groupName(), u"GLOBAL"_s);
        QCOMPARE(selector->text(), u"a"_s);
        const QString url = _rig.controller->getRealTestUrl(std::nullopt);
        container().app().delayDataSource.setValue({ { url, { { u"a"_s, 85 } } } });
        QCOMPARE(selector->badgeText(), u"85ms"_s);

        // Icon circle, padding and border make the card's height; the badge keeps 6 pixels
        // before the trailing circle, and the texts run up to the badge.
        QCOMPARE(selector->sizeHint().height(), 40 + 2 * 5 + 2);
        selector->resize(400, selector->sizeHint().height());
        selector->layout()->activate();
        const auto* badge = selector->findChild<QLabel*>(u"delayBadge"_s);
        const auto* trailing = selector->findChild<QWidget*>(u"trailingCircle"_s);
        const auto* icon = selector->findChild<QWidget*>(u"iconCircle"_s);
        QCOMPARE(trailing->x() - (badge->geometry().right() + 1), 6);
        const QList<QLabel*> labels = selector->findChildren<QLabel*>();
        const auto caption = std::find_if(
            labels.begin(), labels.end(), [](const QLabel* label) { return label->text() == u"Node selection"_s; });
        QVERIFY(caption != labels.end());
        QCOMPARE(icon->geometry().right() + 1 + 12, (*caption)->x());
    }

    void sheetClosesOnlyOnANewChoice()
    {
        QWidget window;
        window.resize(900, 700);
        setRootWindow(&window);
        auto* selector = new ProxySelector(container(), *_rig.controller, *_tester, *_profiles, &window);
        window.show();
        useGroups({ proxyGroup(u"Proxy"_s, { u"a"_s, u"b"_s }), proxyGroup(u"Other"_s, { u"c"_s, u"d"_s }) },
            { { u"Proxy"_s, u"a"_s } });

        selector->activate();
        QTRY_VERIFY(selector->sheet());
        ProxiesSheet* sheet = selector->sheet();
        QVERIFY(sheet->tabView());

        // Switching tabs is not a choice.
        awaitTask(_rig.controller->updateCurrentGroupName(u"Other"_s));
        QTest::qWait(300);
        QVERIFY(selector->sheet());
        awaitTask(_rig.controller->updateCurrentGroupName(u"Proxy"_s));
        // The proxy already chosen again: nothing.
        awaitTask(_rig.controller->updateCurrentSelectedMap(u"Proxy"_s, u"a"_s));
        QTest::qWait(300);
        QVERIFY(selector->sheet());
        // Another proxy: closed a moment later.
        awaitTask(_rig.controller->updateCurrentSelectedMap(u"Proxy"_s, u"b"_s));
        QTRY_VERIFY(!selector->sheet());
        setRootWindow(nullptr);
    }

    // Dragging the proxies sheet by its header: it never gets smaller than half the window,
    // snaps to 0.5, 0.85 or 0.95 of it, and goes once it reaches half.
    void proxiesSheetDrag_data()
    {
        QTest::addColumn<double>("pull"); // of the window's height, downwards
        QTest::addColumn<double>("smallest"); // the least extent seen while it moves
        QTest::addColumn<bool>("closed");
        QTest::addColumn<double>("extent");
        QTest::newRow("a little down springs back") << 0.05 << 0.80 << false << 0.85;
        QTest::newRow("up snaps to nearly all") << -0.08 << 0.85 << false << 0.95;
        QTest::newRow("nearer half snaps there and closes") << 0.22 << 0.63 << true << 0.5;
        QTest::newRow("past half stops at half and closes") << 0.5 << 0.5 << true << 0.5;
    }

    void proxiesSheetDrag()
    {
        QFETCH(double, pull);
        QFETCH(double, smallest);
        QFETCH(bool, closed);
        QFETCH(double, extent);
        QWidget window;
        window.resize(900, 700);
        setRootWindow(&window);
        auto* selector = new ProxySelector(container(), *_rig.controller, *_tester, *_profiles, &window);
        window.show();
        useGroups({ proxyGroup(u"Proxy"_s, { u"a"_s }) });
        selector->activate();
        QTRY_VERIFY(selector->sheet());
        QPointer<ProxiesSheet> sheet = selector->sheet();
        QWidget* host = sheet->parentWidget();
        QTRY_VERIFY(sheet->height() > 0);
        auto* header = sheet->findChild<QWidget*>(u"sheetHeader"_s);
        QVERIFY(header);

        const QPoint start = header->rect().center();
        const QPoint screenStart = header->mapToGlobal(start);
        const int dy = int(pull * host->height());
        double least = 1;
        QTest::mousePress(header, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 8 && sheet; ++step) {
            const QPoint screen = screenStart + QPoint(0, dy * step / 8);
            QMouseEvent move(
                QEvent::MouseMove, header->mapFromGlobal(screen), screen, Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(header, &move);
            if (sheet)
                least = std::min(least, double(sheet->height()) / host->height());
        }
        QVERIFY(least >= 0.5 - 0.01);
        QVERIFY(std::abs(least - smallest) < 0.02);
        if (sheet) {
            const QPoint end = screenStart + QPoint(0, dy);
            QMouseEvent release(
                QEvent::MouseButtonRelease, header->mapFromGlobal(end), end, Qt::LeftButton, Qt::NoButton, {});
            QApplication::sendEvent(header, &release);
        }
        if (closed) {
            QTRY_VERIFY(!selector->sheet());
        } else {
            QVERIFY(selector->sheet());
            QCOMPARE(sheet->extent(), extent);
            QCOMPARE(sheet->height(), int(host->height() * extent));
        }
        setRootWindow(nullptr);
    }

    void sheetLatencyTestReportsItsEnd()
    {
        QWidget window;
        window.resize(900, 700);
        auto* sheet = new ProxiesSheet(container(), *_rig.controller, *_tester, *_profiles, false, &window);
        useGroups({ proxyGroup(u"Proxy"_s, { u"a"_s, u"b"_s }) });
        window.show();
        test::awaitTask(sheet->latencyTest());
        QCOMPARE(sheet->message(), (MessageData { u"Node test completed"_s, MessageData::success }));

        // The bar grows to its text's height and, once the message goes, shrinks away over
        // 200 ms, clipped rather than squeezed.
        auto* bar = sheet->findChild<QWidget*>(u"statusBar"_s);
        auto* box = sheet->findChild<AnimatedHeightBox*>(u"statusBox"_s);
        QTRY_VERIFY(bar->height() > 0 && box->sizeHint().height() == bar->height());
        const int full = box->sizeHint().height();
        AnimationController::setTimeDilation(1);
        sheet->setMessage(std::nullopt);
        box->controller()->setElapsed(100);
        QVERIFY(box->sizeHint().height() > 0 && box->sizeHint().height() < full);
        QVERIFY(bar->isVisible());
        box->controller()->finish();
        AnimationController::setTimeDilation(0);
        QCOMPARE(box->sizeHint().height(), 0);
        QVERIFY(!bar->isVisible());
    }

    // ---- quick connect and the mode controls ---------------------------------------------

    void quickConnectRules()
    {
        QStringList notes;
        const auto notify = [&notes](const QString& text) { notes << text; };
        NetworkProps network;
        network.systemProxy = false;
        container().settings().networkSetting.setValue(network);

        // Not valid: the message (or "no plan"), nothing started.
        onQuickConnectTap(*_rig.controller, false, notify);
        QCOMPARE(notes,
            QStringList { u"You currently do not have a valid subscription package, please purchase after use"_s });
        QVERIFY(!_rig.debouncer->isPending(FunctionTag::updateStatus));

        // Valid: the system proxy goes on first, the start waits for the debounce.
        accountState().setSubscriptionStatus(SubscriptionStatus::validStatus());
        onQuickConnectTap(*_rig.controller, false, notify);
        QVERIFY(container().settings().networkSetting.value().systemProxy);
        QVERIFY(_rig.debouncer->isPending(FunctionTag::updateStatus));
        _rig.debouncer->cancel(FunctionTag::updateStatus);

        // Stopping, even with the subscription gone, never touches the system proxy.
        accountState().setSubscriptionStatus(SubscriptionStatus::invalid(u"gone"_s));
        onQuickConnectTap(*_rig.controller, true, notify);
        QVERIFY(_rig.debouncer->isPending(FunctionTag::updateStatus));
        QVERIFY(container().settings().networkSetting.value().systemProxy);
        QCOMPARE(notes.size(), 1);
        _rig.debouncer->cancel(FunctionTag::updateStatus);
    }

    void controlsShowWithSubscriptionOrGroups()
    {
        auto* card = new UserSubscriptionCard(*_api, [] { return now; });
        card->showSubscription(std::nullopt);
        auto* selector = new ProxySelector(container(), *_rig.controller, *_tester, *_profiles);
        DashboardControls controls(container(), *_rig.controller, card, selector);
        QVERIFY(!controls.controlsShown());
        // A subscription profile without an address does not count.
        Profile empty = SubscriptionProfiles::newSubscriptionProfile(QString());
        container().database().profiles().setValue({ empty });
        QVERIFY(!controls.controlsShown());
        accountState().setSubscriptionStatus(SubscriptionStatus::validStatus());
        QVERIFY(controls.controlsShown());
        QCOMPARE(controls.connectButton()->text(), u"Quick connect"_s);
        container().app().runTime.setValue(1000);
        QCOMPARE(controls.connectButton()->text(), u"Connected"_s);
    }

    void modeSwitchAndCard()
    {
        ModeSwitch modeSwitch;
        QSignalSpy chosen(&modeSwitch, &ModeSwitch::modeChosen);
        modeSwitch.resize(300, 44);
        modeSwitch.setMode(Mode::rule);
        QTest::mouseClick(&modeSwitch, Qt::LeftButton, {}, modeSwitch.segmentRect(0).center());
        QCOMPARE(chosen.size(), 0);
        QTest::mouseClick(&modeSwitch, Qt::LeftButton, {}, modeSwitch.segmentRect(1).center());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().value<Mode>(), Mode::global);

        ClashConfig patch;
        patch.mode = Mode::direct;
        container().settings().patchClashConfig.setValue(patch);
        OutboundModeCard card(container(), *_rig.controller);
        QVERIFY(std::get<RadioDelegate>(card.row(Mode::direct)->delegate()).selected);
        QVERIFY(!std::get<RadioDelegate>(card.row(Mode::rule)->delegate()).selected);
    }

    // A switch card's sheet lists the network settings' rows for its option.
    void switchCardSheetListsTheNetworkRows_data()
    {
        QTest::addColumn<QuickOption>("option");
        QTest::addColumn<int>("rows");
        QTest::newRow("tun") << QuickOption::tun << 3;
        QTest::newRow("system proxy") << QuickOption::systemProxy << 2;
    }

    void switchCardSheetListsTheNetworkRows()
    {
        QFETCH(QuickOption, option);
        QFETCH(int, rows);
        QWidget window;
        window.resize(800, 600);
        setRootWindow(&window);
        auto* card = new SwitchCard(container(), *_rig.controller, option, &window);
        window.show();
        runDetached(card->showOptions(), u"options"_s);
        QTRY_VERIFY(!openRoutes(&window).isEmpty());
        auto* sheet = openRoutes(&window).last()->findChild<AdaptiveSheetScaffold*>();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChildren<ListItem*>().size(), rows);
        openRoutes(&window).last()->pop();
        QTRY_VERIFY(openRoutes(&window).isEmpty());
        setRootWindow(nullptr);
    }

    void quickOptionCards()
    {
        ClashConfig patch;
        patch.tun.device = u"utun9"_s;
        container().settings().patchClashConfig.setValue(patch);
        SwitchCard tun(container(), *_rig.controller, QuickOption::tun);
        tun.toggle()->click();
        QVERIFY(container().settings().patchClashConfig.value().tun.enable);
        QCOMPARE(container().settings().patchClashConfig.value().tun.device, u"utun9"_s);

        container().app().totalTraffic.setValue(Traffic { 0, 0 });
        TrafficUsageCard traffic(container());
        QCOMPARE(traffic.uploadText(), u"0B"_s);
        QCOMPARE(traffic.downloadText(), u"0B"_s);
        QCOMPARE(traffic.chart()->data().size(), size_t(2));
        QCOMPARE(traffic.chart()->data()[0].value(), traffic.chart()->data()[1].value());

        container().app().localIp.setValue(std::nullopt);
        IntranetIpCard ip(container());
        QVERIFY(ip.shownText().isEmpty());
        container().app().localIp.setValue(QString());
        QCOMPARE(ip.shownText(), u"No network"_s);
        container().app().localIp.setValue(u"10.0.0.7"_s);
        QCOMPARE(ip.shownText(), u"10.0.0.7"_s);
    }

    // A tap just above the track turns the TUN switch (padded tap target); on the system-proxy
    // card the switch is shrink-wrapped to its track, so the same tap falls to the card.
    void switchTapTargets_data()
    {
        QTest::addColumn<QuickOption>("option");
        QTest::addColumn<bool>("turned");
        QTest::newRow("tun padded") << QuickOption::tun << true;
        QTest::newRow("system proxy shrink-wrapped") << QuickOption::systemProxy << false;
    }

    void switchTapTargets()
    {
        QFETCH(QuickOption, option);
        QFETCH(bool, turned);
        SwitchCard card(container(), *_rig.controller, option);
        card.resize(220, card.height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        Switch* toggle = card.toggle();
        const bool before = card.isOn();
        const QRect track = toggle->trackRect();
        const QPoint above = toggle->mapTo(&card, QPoint(track.center().x(), track.top() - 4));
        QWidget* hit = card.childAt(above);
        QVERIFY(hit);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&card, above));
        QCOMPARE(card.isOn() != before, turned);
    }

    // A long address stays on one line, cut with an ellipsis; a long press shows the whole.
    void intranetAddressIsOneLine()
    {
        const QString address = u"fd12:3456:789a:bcde:f012:3456:789a:bcde"_s;
        container().app().localIp.setValue(address);
        IntranetIpCard card(container());
        card.resize(160, card.height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        TooltipText* shown = nullptr;
        for (TooltipText* label : card.findChildren<TooltipText*>()) {
            if (label->isVisibleTo(&card) && label->fullText() == address)
                shown = label;
        }
        QVERIFY(shown);
        QVERIFY(shown->isElided());
        QVERIFY(shown->text().endsWith(QChar(0x2026)));
        QVERIFY(shown->fontMetrics().horizontalAdvance(shown->text()) <= shown->contentsRect().width());
        QVERIFY(shown->mapTo(&card, shown->rect().bottomRight()).x() < card.width());
    }

    // The traffic card's legend shows beside the chart by the card's width alone: at every width
    // the same whether the card grew to it or shrank to it. (A hidden legend's last width once
    // counted as room; in a row that sizes the card to its contents, the two answers chased each
    // other for ever.)
    void trafficLegendFollowsTheWidth()
    {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window takes any width it is given, as a page's column does.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        auto* card = new TrafficUsageCard(container());
        layout->addWidget(card);
        window.show();
        const auto legendAt = [&](int width) {
            window.resize(width, card->height());
            // The resize, then the layouts the legend's change asks for.
            for (int pass = 0; pass < 3; ++pass)
                QCoreApplication::processEvents();
            return card->isLegendShown();
        };
        QVERIFY(legendAt(800));
        QVERIFY(!legendAt(60));
        QStringList differing;
        for (int width = 60; width <= 400; width += 2) {
            legendAt(60);
            const bool grown = legendAt(width);
            legendAt(800);
            if (legendAt(width) != grown)
                differing << QString::number(width);
        }
        QVERIFY2(differing.isEmpty(),
            qPrintable(u"the legend depends on the way to "_s + differing.join(u", "_s) + u" px"_s));
    }

    // The chart is a square at the start of its row; the legend takes what is left after the
    // 8-pixel gap, and only when its longer label plus the swatch and its gap (24) fit there.
    void trafficLegendNeedsRoomForItsLongerLabel()
    {
        container().app().totalTraffic.setValue(Traffic { 0, 0 });
        TrafficUsageCard card(container());
        card.resize(600, card.height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const QRect chart = card.chart()->geometry();
        QCOMPARE(chart.x(), 0);
        QCOMPARE(chart.width(), chart.height());
        QCOMPARE(card.legendRoom(), card.chart()->parentWidget()->width() - chart.width() - 8);

        const QFontMetrics metrics(textTheme().bodySmall);
        const int widest = std::max(metrics.horizontalAdvance(u"Upload"_s), metrics.horizontalAdvance(u"Download"_s));
        const auto resizeToRoom = [&](int room) {
            card.resize(card.width() + room - card.legendRoom(), card.height());
            QCOMPARE(card.legendRoom(), room);
        };
        resizeToRoom(widest + 24);
        QVERIFY(card.isLegendShown());
        resizeToRoom(widest + 23);
        QVERIFY(!card.isLegendShown());
        // The chart and the lines stay.
        QVERIFY(card.chart()->isVisible());
        QCOMPARE(card.uploadText(), u"0B"_s);
    }

    // ---- the account card against the demo service --------------------------------------

    void newestLoadDecides()
    {
        standin::DemoService demo(QStringLiteral(KARVO_DEMO_FIXTURES));
        QVERIFY(demo.listen() != 0);
        setSelectedServiceBaseUrl(demo.apiBaseUrl());
        _api->updateBaseUrl();
        test::awaitTask(_api->login(demo.demoEmail(), demo.demoPassword()));

        UserSubscriptionCard card(*_api, [] { return QDateTime::currentDateTime(); });
        QTRY_COMPARE(card.state(), UserSubscriptionCard::State::data);
        QCOMPARE(card.view().planId, 2);
        QCOMPARE(accountState().subscriptionStatus(), SubscriptionStatus::validStatus());

        // The older load answers last, with no plan; the newer one has already shown plan 2.
        standin::Rule slow;
        slow.method = "GET";
        slow.path = u"/api/v1/user/getSubscribe"_s;
        slow.body = QByteArray(R"({"status":"success","data":{"plan_id":0,"plan":{"id":0}}})");
        slow.delayMs = 400;
        slow.times = 1;
        demo.addRule(slow);
        auto older = card.fetchData();
        auto newer = card.fetchData();
        test::awaitTask(std::move(newer));
        test::awaitTask(std::move(older));
        QCOMPARE(card.view().planId, 2);
        QCOMPARE(card.state(), UserSubscriptionCard::State::data);
        QCOMPARE(accountState().subscribeInfo()->plan.id, 2);

        // A failed load shows the error view; the account state keeps the last good record.
        standin::Rule down;
        down.path = u"/api/v1/user/info"_s;
        down.status = 500;
        down.body = QByteArray("no");
        down.contentType = "text/plain";
        demo.addRule(down);
        test::awaitTask(card.refreshData());
        QCOMPARE(card.state(), UserSubscriptionCard::State::error);
        QCOMPARE(accountState().subscribeInfo()->plan.id, 2);
        setSelectedServiceBaseUrl(QString());
    }
};

KARVO_TEST_GUI_MAIN(TestDashboardCards)
#include "tst_dashboard_cards.moc"
